/*
 * Adapts the general acoustic model to one speaker and keeps the result as a voice profile folder.
 * Recordings become feature files, sphinxtrain's bw gathers counts from them under the general
 * model, and map_adapt turns the counts into adapted parameters, which are converted, checked and
 * only then moved into place. The programs pass data to each other through files in a work folder
 * beside the profile, so the steps must run in that order. The remaining functions find, check and
 * describe a finished profile, and collect the recordings from a folder.
 */
#include "platform/listening/voice_training.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include "platform/listening/mixture_weights.h"
#include "platform/listening/program_output.h"
#include "platform/listening/recogniser_sphinx.h"
#include "platform/listening/wav_file.h"
#include "platform/paths.h"

namespace mavu::platform::listening {
namespace fs = std::filesystem;
namespace {

// Where bw leaves its counts for map_adapt, removed again when the training ends either way.
// map_adapt reads its -accumdir as a list split at commas, so a work folder whose path holds
// one (a user named "o,brien") cannot be it: a fresh private folder in the temporary folder
// is taken instead.
class CountsFolder {
  public:
    explicit CountsFolder(const fs::path& work) {
        const auto inside = work / "counts";
        if (utf8_of(inside).find(',') == std::string::npos) {
            fs::create_directories(inside);
            m_path = inside;
            return;
        }
        // The temporary folder is subject to the same split at commas, so it is checked before
        // anything is made there.
        const auto temporary = fs::temp_directory_path();
        if (utf8_of(temporary).find(',') != std::string::npos)
            throw std::runtime_error(
                "sphinxtrain cannot work in a folder whose path holds a comma (" + utf8_of(work) +
                "), nor in the temporary folder " + utf8_of(temporary));
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            // create_directory returns false for a folder that already exists, so such a name is
            // passed over and another number is drawn, up to a hundred times.
            const auto candidate = temporary / ("mavu-counts-" + std::to_string(random()));
            // A name already there, whoever made it, is never used.
            if (fs::create_directory(candidate)) m_path = candidate;
        }
        if (m_path.empty())
            throw std::runtime_error("no folder for sphinxtrain's counts in " + utf8_of(temporary));
        // Leaves the folder open to its owner alone, as the temporary folder is usually shared
        // with other users and the counts come from someone's voice.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::replace);
        m_own = true;
    }
    ~CountsFolder() {
        std::error_code ignored;
        // Only a folder made in the temporary folder is removed here; one inside the work folder
        // goes when that folder is cleared. The error code keeps a failed removal from throwing
        // out of the destructor.
        if (m_own) fs::remove_all(m_path, ignored);
    }
    CountsFolder(const CountsFolder&) = delete;
    CountsFolder& operator=(const CountsFolder&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
    bool m_own = false;
};

// The model's feature settings ("-feat 1s_c_d_dd"), as the decoder reads them.
std::map<std::string, std::string> feature_settings(const std::string& acoustic) {
    std::ifstream in(fs_path(acoustic + "/feat.params"));
    if (!in) throw std::runtime_error("cannot read " + acoustic + "/feat.params");
    std::map<std::string, std::string> settings;
    // The file is read as name and value separated by white space. A name given twice keeps its
    // last value, and a last name without a value is dropped.
    for (std::string name, value; in >> name >> value;) settings[name] = value;
    return settings;
}

struct FeDeleter {
    void operator()(fe_t* fe) const { fe_free(fe); }
};

// Computes the recordings' cepstra with the decoder's own front end and settings, so that
// training hears exactly what decoding will.
class FrontEnd {
  public:
    explicit FrontEnd(const std::map<std::string, std::string>& settings) {
        // The first word stands where a command line has the program's name; the settings follow
        // it as pairs.
        std::vector<std::string> words = {"mavu"};
        for (const auto& [name, value] : settings) {
            words.push_back(name);
            words.push_back(value);
        }
        // The pointers are taken only once the list of words is complete, because a growing vector
        // moves its strings and would leave earlier pointers dangling.
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        // Not strict: feat.params also holds settings of the later stages.
        m_config = cmd_ln_parse_r(nullptr, ps_args(), static_cast<std::int32_t>(argv.size()),
                                  argv.data(), FALSE);
        if (!m_config) throw std::runtime_error("the model's feature settings are not readable");
        m_fe.reset(fe_init_auto_r(m_config));
        if (!m_fe) throw std::runtime_error("the front end refuses the model's settings");
    }
    ~FrontEnd() { cmd_ln_free_r(m_config); }
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Writes the cepstra as sphinxtrain reads them: the count of values, then the values.
    void write_features(const std::vector<std::int16_t>& samples, const std::string& path) {
        int shift = 0, size = 0;
        fe_get_input_size(m_fe.get(), &shift, &size);
        const int columns = fe_get_output_size(m_fe.get());
        // One row for each shift of the window, with a few to spare: a second at 16 kHz with a
        // shift of 160 samples gives 16000 / 160 + 4 = 104 rows. The max keeps a shift of 0 from
        // dividing by zero.
        const auto rows = static_cast<std::int32_t>(samples.size() / std::max(shift, 1) + 4);
        // The extra row is for the frame fe_end_utt may still write at cep[frames], which is past
        // the counted rows when the first call has filled them all.
        auto** cep = static_cast<mfcc_t**>(ckd_calloc_2d(
            static_cast<std::size_t>(rows) + 1, static_cast<std::size_t>(columns), sizeof(mfcc_t)));
        const std::unique_ptr<mfcc_t*, void (*)(mfcc_t**)> hold(cep,
                                                                [](mfcc_t** p) { ckd_free_2d(p); });
        fe_start_utt(m_fe.get());
        const std::int16_t* next = samples.data();
        std::size_t left = samples.size();
        // Goes in as the number of rows there is room for and comes back as the number written.
        std::int32_t frames = rows;
        if (fe_process_frames(m_fe.get(), &next, &left, cep, &frames, nullptr) < 0)
            throw std::runtime_error("the front end cannot process a recording");
        // The samples left over at the end may make one more frame, which is added to the count.
        std::int32_t last = 0;
        fe_end_utt(m_fe.get(), cep[frames], &last);
        frames += last;
        if (frames < 10) throw std::runtime_error("a recording holds no speech");
        std::ofstream out(fs_path(path), std::ios::binary);
        // The header counts values, not frames: 100 frames of 13 columns give 1300.
        const std::int32_t count = frames * columns;
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        // ckd_calloc_2d lays the rows out in one block, so a single write from the first row
        // covers them all.
        out.write(reinterpret_cast<const char*>(cep[0]),
                  static_cast<std::streamsize>(sizeof(mfcc_t)) * count);
        if (!out) throw std::runtime_error("cannot write " + path);
    }

  private:
    cmd_ln_t* m_config = nullptr;
    std::unique_ptr<fe_t, FeDeleter> m_fe;
};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + utf8_of(path));
}

std::string lower_words(const std::string& sentence) {
    std::string words;
    for (const auto& w : corpus_words(sentence)) words += (words.empty() ? "" : " ") + w;
    return words;
}

// Replaces the folder by the staged one in two renames; a profile found half-replaced is taken
// from the ".old" folder (usable_voice_profile).
void install(const fs::path& staged, const fs::path& dir) {
    // The suffix is added to the folder's own name, so "voice-profile" is set aside as
    // "voice-profile.old" in the same parent folder, where a rename moves no data.
    const fs::path old = fs::path(dir).concat(".old");
    // A folder left from an earlier replacement must go first, as a rename onto a folder that is
    // not empty fails.
    fs::remove_all(old);
    if (fs::exists(dir)) fs::rename(dir, old);
    try {
        fs::rename(staged, dir);
    } catch (...) {
        // The previous profile is put back under its name before the error goes on to the caller.
        if (fs::exists(old)) fs::rename(old, dir);
        throw;
    }
    fs::remove_all(old);
}

}  // namespace

// All four files must exist and hold something. For a missing file file_size returns a huge number
// rather than 0, so the error code has to be looked at too. Whether the contents fit the model is
// left to voice_profile_problem.
bool VoiceProfileFiles::complete() const {
    std::error_code ec;
    for (const auto& file : {means(), variances(), mixture_weights(), transitions()})
        if (fs::file_size(fs_path(file), ec) == 0 || ec) return false;
    return true;
}

std::string default_voice_profile_dir() {
    const auto data = data_folder(process_environment);
    return data.empty() ? std::string() : join_path(data, "voice-profile");
}

std::optional<VoiceProfileFiles> usable_voice_profile(const std::string& dir) {
    if (dir.empty()) return std::nullopt;
    // The folder itself is preferred; the ".old" one serves when the replacement stopped between
    // its two renames.
    for (const auto& candidate : {dir, dir + ".old"})
        if (VoiceProfileFiles profile{candidate}; profile.complete()) return profile;
    return std::nullopt;
}

// Compares the dimensions of the profile's files with those of the general model, since the
// decoder loads the one in place of the other. An exception from reading either side is returned
// as the problem's text, so callers have one way to learn of it.
std::optional<std::string> voice_profile_problem(const VoiceProfileFiles& profile,
                                                 const GeneralModel& general) {
    const std::string& model = general.acoustic;
    try {
        for (const auto& [mine, theirs] :
             {std::pair{profile.means(), model + "/means"},
              std::pair{profile.variances(), model + "/variances"},
              std::pair{profile.transitions(), model + "/transition_matrices"}})
            if (s3_sizes(mine) != s3_sizes(theirs)) return mine + " was made for another model";
        const auto mine = sendump_sizes(profile.mixture_weights());
        const auto theirs = sendump_sizes(model + "/sendump");
        if (mine.senones != theirs.senones || mine.streams != theirs.streams ||
            mine.densities != theirs.densities)
            return profile.mixture_weights() + " was made for another model";
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

std::vector<std::string> voice_profile_args(const VoiceProfileFiles& p) {
    return {"-mean",    p.means(),           "-var",  p.variances(),
            "-sendump", p.mixture_weights(), "-tmat", p.transitions()};
}

// Builds the new profile entirely in the work folder; the one in use stays as it is until install.
// Errors are thrown as they occur, and a failed training leaves the work folder with the programs'
// logs until the next training clears it. An empty progress function is allowed.
void train_voice_profile(const std::vector<TrainingRecording>& recordings,
                         const GeneralModel& general, const std::string& profile_dir,
                         const TrainingTools& tools,
                         const std::function<void(double, const std::string&)>& progress) {
    if (const auto missing = general.missing()) throw std::runtime_error(*missing);
    if (recordings.empty()) throw std::runtime_error("there are no recordings to train on");
    const auto tell = [&](double done, const std::string& step) {
        if (progress) progress(done, step);
    };
    std::string sphinxtrain = tools.sphinxtrain_dir;
    // The environment variable goes before the option given by the caller; set but empty, it
    // counts as not set.
    if (const char* dir = process_environment("MAVU_SPHINXTRAIN_DIR"); dir && *dir)
        sphinxtrain = dir;
    for (const char* program : {"bw", "map_adapt"})
        if (!fs::exists(fs_path(join_path(sphinxtrain, program))))
            throw std::runtime_error("sphinxtrain's " + std::string(program) + " is not in " +
                                     sphinxtrain + " (Debian's package sphinxtrain)");

    const fs::path dir = fs_path(profile_dir);
    // Placed beside the profile rather than in the temporary folder, so that the finished profile
    // can be renamed into place instead of copied.
    const fs::path work = fs::path(dir).concat(".training");
    fs::remove_all(work);
    fs::create_directories(work / "features");
    // Needs the work folder to be there, and lives to the end of the function, because bw fills
    // the counts and map_adapt reads them later.
    const CountsFolder counts(work);
    fs::create_directories(work / "profile");
    const auto at = [&](const char* name) { return utf8_of(work / name); };
    const std::string acoustic = general.acoustic;

    tell(0.0, "reading the recordings");
    const auto settings = feature_settings(acoustic);
    FrontEnd front_end(settings);
    std::string control, transcript;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        // The number ties three things together: the third recording is features/3.mfc, the line
        // "3" in the control file and "(3)" at the end of its transcript line. Control and
        // transcript lines must stay in the same order.
        const std::string id = std::to_string(i + 1);
        // The noise floor is added here as it is before decoding, so the adapted model meets the
        // same kind of sound in both.
        front_end.write_features(with_noise_floor(recordings[i].samples, tools.noise_floor_db),
                                 utf8_of(work / "features" / (id + ".mfc")));
        control += id + "\n";
        transcript += "<s> " + lower_words(recordings[i].sentence) + " </s> (" + id + ")\n";
    }
    write_text(work / "control", control);
    write_text(work / "transcript", transcript);

    tell(0.15, "preparing the general model");
    // sphinxtrain's programs are given the model definition as text, so it is converted first.
    run_program({tools.mdef_convert, "-text", acoustic + "/mdef", at("mdef.txt")}, at("mdef.log"),
                tools.limit);
    // The general model has its mixture weights in pocketsphinx's compact sendump. They are
    // unpacked into a file for sphinxtrain here, and the adapted ones are packed again at the end.
    write_mixture_weights(at("mixture_weights"), read_sendump(acoustic + "/sendump"));

    tell(0.3, "listening to the recordings through the model");
    // The general model, as both programs are given it; pairs of name and value.
    using Args = std::vector<std::pair<std::string, std::string>>;
    // bw and map_adapt must agree on the model they work from and on the counts folder, one
    // writing it and the other reading it; a shared list keeps them from drifting apart.
    const Args model = {
        {"-moddeffn", at("mdef.txt")},        {"-ts2cbfn", ".ptm."},
        {"-meanfn", acoustic + "/means"},     {"-varfn", acoustic + "/variances"},
        {"-mixwfn", at("mixture_weights")},   {"-tmatfn", acoustic + "/transition_matrices"},
        {"-accumdir", utf8_of(counts.path())}};
    const auto command = [&](const char* program, const Args& more) {
        std::vector<std::string> argv = {join_path(sphinxtrain, program)};
        for (const auto* args : {&model, &more})
            for (const auto& [name, value] : *args) {
                argv.push_back(name);
                argv.push_back(value);
            }
        return argv;
    };
    Args reading = {{"-dictfn", general.dictionary},
                    {"-fdictfn", acoustic + "/noisedict"},
                    {"-ctlfn", at("control")},
                    {"-lsnfn", at("transcript")},
                    {"-cepdir", utf8_of(work / "features")},
                    {"-cepext", "mfc"}};
    // Settings the model names are handed to bw so that it derives its features as the decoder
    // does; one that feat.params lacks is not passed at all.
    for (const char* name : {"-feat", "-svspec", "-cmn", "-agc", "-varnorm"})
        if (const auto it = settings.find(name); it != settings.end())
            reading.emplace_back(name, it->second);
    run_program(command("bw", reading), at("bw.log"), tools.limit);

    tell(0.6, "adapting the model");
    const fs::path staged = work / "profile";
    // The files are written under their final names in the staged folder, so installing the
    // profile is a matter of moving the folder.
    const VoiceProfileFiles out{utf8_of(staged)};
    run_program(command("map_adapt", {{"-mapmeanfn", out.means()},
                                      {"-mapvarfn", out.variances()},
                                      {"-mapmixwfn", at("adapted_mixture_weights")},
                                      {"-maptmatfn", out.transitions()}}),
                at("map_adapt.log"), tools.limit);

    tell(0.9, "saving the voice profile");
    write_sendump(out.mixture_weights(), read_mixture_weights(at("adapted_mixture_weights")));
    // Checked before the install, so that a result of the wrong dimensions does not take the place
    // of a profile that works.
    if (const auto problem = voice_profile_problem(out, general))
        throw std::runtime_error("the adapted model cannot be used: " + *problem);
    fs::create_directories(dir.parent_path());
    install(staged, dir);
    // By now the profile has been moved out, and what is left is features, logs and intermediate
    // files.
    fs::remove_all(work);
    tell(1.0, "done");
}

// Takes the recordings in the order of the prompts. Missing files are tolerated as long as
// k_fewest_recordings remain, but a file that is there and cannot be used stops the training even
// when enough others are good.
std::vector<TrainingRecording> recordings_in_folder(const std::string& folder) {
    std::vector<TrainingRecording> recordings;
    std::string problems;
    std::size_t missing = 0;
    for (const auto& prompt : voice_training_prompts()) {
        const std::string path = join_path(folder, prompt.file);
        if (!fs::exists(fs_path(path))) {
            ++missing;
            continue;
        }
        try {
            auto samples = read_wav_as_16k_mono(path);
            // Thrown to the handler just below, so that an unsuitable recording and an unreadable
            // file are reported in the same way.
            if (const auto problem = voice_recording_problem(samples))
                throw std::runtime_error(path + ": " + *problem);
            recordings.push_back({prompt.sentence, std::move(samples)});
        } catch (const std::exception& e) {
            // Problems are gathered rather than thrown at once, so the user learns of all the
            // recordings to repeat in one message, as in "again: first; second".
            problems += std::string(problems.empty() ? " " : "; ") + e.what();
        }
    }
    if (!problems.empty())
        throw std::runtime_error("these recordings cannot be used; record them again:" + problems);
    if (recordings.size() < k_fewest_recordings)
        throw std::runtime_error(
            std::to_string(missing) + " of the " + std::to_string(voice_training_prompts().size()) +
            " recordings are missing in " + folder + "; at least " +
            std::to_string(k_fewest_recordings) +
            " are needed (mavu --train-voice --print-prompts names the files)");
    return recordings;
}

}  // namespace mavu::platform::listening
