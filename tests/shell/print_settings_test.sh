#!/usr/bin/env bash
# print_settings_test.sh MAVU: `mavu --print-settings` shows the settings file's values over the
# defaults with keys masked, and a bad line stops the start with its line number and key, never
# with a key's value.
set -u
mavu=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config
failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1: expected"; echo "$2"; echo "got"; echo "$3"; failures=$((failures + 1))
  fi
}

out=$("$mavu" --print-settings 2>&1); status=$?
check "defaults: status" 0 $status
check "defaults" "# settings file: $dir/config/mavu/settings
support_site = https://mavu.app
google_search = https://www.google.com
geolocation_host = https://ipinfo.io" "$(head -4 <<<"$out")"
check "an unset key" "translation_api_key = " "$(grep '^translation_api_key' <<<"$out")"

# A key from the environment is in force but never shown.
out=$(MAVU_TRANSLATION_API_KEY=sekrit123 "$mavu" --print-settings 2>&1)
check "a key from the environment" "translation_api_key = ******** (set)" \
  "$(grep '^translation_api_key' <<<"$out")"
check "the key itself never printed" "" "$(grep sekrit123 <<<"$out")"

mkdir -p "$dir/config/mavu"
printf '# a local stand-in\ngeolocation_host = http://127.0.0.1:8080/\n' >"$dir/config/mavu/settings"
out=$("$mavu" --print-settings 2>&1); status=$?
check "from the file: status" 0 $status
check "from the file" "geolocation_host = http://127.0.0.1:8080" "$(grep geolocation_host <<<"$out")"

printf 'support_site = https://a.example\n\ngeolocation_host = ipinfo.io\n' >"$dir/config/mavu/settings"
for args in --print-settings --console; do
  out=$("$mavu" $args </dev/null 2>&1); status=$?
  check "bad value, $args: status" 2 $status
  check "bad value, $args" "mavu: $dir/config/mavu/settings:3: geolocation_host: expected an address starting with https:// or http://, got \"ipinfo.io\"" "$out"
done
# A key in the file is in force, printed masked.
printf 'translation_api_key = sk-file-5678\n' >"$dir/config/mavu/settings"
out=$("$mavu" --print-settings 2>&1); status=$?
check "a key from the file: status" 0 $status
check "a key from the file" "translation_api_key = ******** (set)" \
  "$(grep '^translation_api_key' <<<"$out")"
check "the file's key never printed" "" "$(grep sk-file-5678 <<<"$out")"

# A key written without "=" is not repeated by the error: the line number says where it is.
for line in 'translation_api_key: sk-file-5678' 'sk-file-5678' 'transcription_key sk-file-5678'; do
  printf '# keys\n%s\n' "$line" >"$dir/config/mavu/settings"
  for args in --print-settings --console; do
    out=$("$mavu" $args </dev/null 2>&1); status=$?
    check "no \"=\" ($line), $args: status" 2 $status
    check "no \"=\" ($line), $args" "mavu: $dir/config/mavu/settings:2: expected \"key = value\", but the line has no \"=\"" "$out"
  done
done
[ $failures -eq 0 ] && echo "all cases as expected"
exit $failures
