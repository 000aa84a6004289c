#pragma once
// Another program's answer on its standard output (espeak-ng's phonemes of a word, for one).
// Starting a program is the system's own business: each system's backend folder implements
// program_output (platform/linux/program_output_posix.cpp), and the listening library is built
// with that system's file.

#include <chrono>
#include <string>
#include <vector>

namespace mavu::platform::listening {

/// Runs the program (argv[0], looked up in PATH) with the arguments exactly as given, never
/// through a shell, standard input empty, and returns everything it printed on standard output.
/// Throws std::runtime_error naming the program when it cannot be started or does not end
/// with status 0.
std::string program_output(const std::vector<std::string>& argv);

/// Runs the program as program_output does, with what it prints (output and errors) written to
/// the log file, which is replaced, and ends it when it has not ended within the limit. Throws
/// std::runtime_error naming the program when it cannot be started, was ended, or ended with
/// a status other than 0.
void run_program(const std::vector<std::string>& argv, const std::string& log_path,
                 std::chrono::milliseconds limit);

}  // namespace mavu::platform::listening
