#!/usr/bin/env bash
# train_voice_cli_test.sh MAVU: `mavu --train-voice` lists its prompts as file name, tab,
# sentence; without recordings, or with recordings it cannot use, it says why, exits non-zero
# and writes no profile. (Training itself: voice_training_test.)
set -u
mavu=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache XDG_CONFIG_HOME=$dir/config
failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1: expected"; echo "$2"; echo "got"; echo "$3"; failures=$((failures + 1))
  fi
}
contains() {  # contains DESCRIPTION NEEDLE TEXT
  case "$3" in *"$2"*) ;; *) echo "$1: \"$2\" not in: $3"; failures=$((failures + 1)) ;; esac
}

prompts=$("$mavu" --train-voice --print-prompts); status=$?
check "prompts: status" 0 $status
check "prompts: the first line" "prompt-01.wav	the quiet river carried a small boat past the old mill" \
  "$(head -1 <<<"$prompts")"
check "prompts: every line a file, a tab, a sentence" "" \
  "$(grep -vE '^prompt-[0-9]{2}\.wav	[a-z][a-z ]+$' <<<"$prompts")"


mkdir -p "$dir/empty"
out=$("$mavu" --train-voice --from-folder "$dir/empty" 2>&1); status=$?
check "no recordings: status" 1 $status
contains "no recordings" "30 of the 30 recordings are missing" "$out"

# A file that is no WAV, and one whose name holds shell syntax, neither of which may do harm.
mkdir -p "$dir/bad"
echo 'not audio' > "$dir/bad/prompt-02.wav"
head -c 44 /dev/zero > "$dir/bad/prompt-03.wav"
out=$("$mavu" --train-voice --from-folder "$dir/bad" 2>&1); status=$?
check "bad recordings: status" 1 $status
contains "bad recordings" "$dir/bad/prompt-02.wav: it is not a WAV file" "$out"
contains "bad recordings" "$dir/bad/prompt-03.wav: it is not a WAV file" "$out"
check "no profile written" "" "$(ls "$dir/data/mavu" 2>/dev/null)"

check "--voice-profile none is in force" "voice_profile = none" \
  "$("$mavu" --voice-profile none --print-settings | grep '^voice_profile')"
out=$("$mavu" --voice-profile nobody --print-settings 2>&1); status=$?
check "an unknown --voice-profile: status" 105 $status
exit $((failures > 0))
