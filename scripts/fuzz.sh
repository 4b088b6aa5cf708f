#!/usr/bin/env bash
# Fuzzes the readers of outside bytes with libFuzzer, AddressSanitizer and UBSan (clang).
#
#   scripts/fuzz.sh [--seconds N] [--merge] [--coverage] [target ...]
#
# Builds the fuzz targets in build-fuzz/ (QUENDAL_FUZZ_BUILD_DIR), then fuzzes each target named
# (all of them when none is: setfile backup v1files v1lists phoneprogress archive subtitle filmtext
# html reply sheet richtext picture language laylanguages jar wave mp3 wordlist dictlink
# detailtags wmf emf installs staging rtfpictures sidetext removing) for N seconds (600 by default), one after the other, one
# job each. What the fuzzer learns goes to build-fuzz/work/<target>; the corpus in the tree is only read. An input
# that crashes a reader, leaks (where the target lays out no text), takes more than 10 seconds
# or more than 2 GB is written to build-fuzz/findings/<target>/ and the script ends with status 1
# once all targets ran. So is an input that takes more than a second (slow-unit-*; eight for the
# metafiles, whose drawing is ended at seven): a user's file that holds the program up that long is a
# fault too. The metafile libraries run in the metafile drawer, a program of their own: a crash there
# on a damaged metafile ends the drawer, is handled, and is no finding; on a well-formed one it is.
#   --seconds N  how long each target is fuzzed (inputs of up to 8 KB, 256 KB for html; a larger
#                input in the corpus is tried in its first 8 KB)
#   --merge      then minimises the tree's corpus with what was learnt (libFuzzer's -merge=1):
#                the smallest set of inputs that reaches as far; inputs named fault-* (inputs
#                that once found a fault) always stay
#   --coverage   then replays each target's corpus and work and prints the lines of its reader
#                that were reached (llvm-cov)
#   --runs-only  neither builds nor fuzzes: only --merge and --coverage
# Several copies may run at once for different targets (a shared machine: two at most).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUENDAL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
corpora="$root/tests/fuzz/corpus"
seconds=600
merge=0
coverage=0
fuzz=1
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    --coverage) coverage=1; shift ;;
    --runs-only) fuzz=0; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
all=(setfile backup v1files v1lists phoneprogress archive subtitle filmtext html reply sheet richtext picture
  language laylanguages jar wave mp3 wordlist dictlink detailtags wmf emf installs staging rtfpictures sidetext
  removing)
((${#targets[@]})) || targets=("${all[@]}")

# The source files of each target's reader, for the coverage report.
declare -A readers=(
  [setfile]="src/setfiles/setfilev2.cpp src/setfiles/recordreader.cpp src/setfiles/hexbytes.cpp"
  [backup]="src/setfiles/backupfilev2.cpp src/setfiles/backupfileimport.cpp src/setfiles/recordreader.cpp"
  [v1files]="src/setfiles/setfilev1import.cpp src/setfiles/backupfilev1import.cpp src/setfiles/frmoldver.cpp src/setfiles/recordreader.cpp"
  [phoneprogress]="src/setfiles/phoneprogressimport.cpp src/cards/phoneheader.cpp"
  [archive]="src/setfiles/archiveunpack.cpp"
  [subtitle]="src/films/srtfile.cpp src/films/srtindex.cpp"
  [html]="src/films/htmltortf.cpp"
  [reply]="src/core/updatecheck.cpp src/films/frmtranslate.cpp src/core/startup.cpp"
  [sheet]="src/authoring/sheetreader.cpp src/authoring/sheetattributes.cpp"
  [richtext]="src/platform/richtext/rtfreader.cpp src/platform/richtext/rtfcontrolwords.cpp src/platform/richtext/rtfreaderdocument.cpp src/platform/richtext/rtfreaderparts.h src/platform/richtext/rtfwriter.cpp src/platform/richtext/richtextbox.cpp src/platform/richtext/richtextboxformats.cpp src/platform/richtext/richtextboxpaste.cpp"
  [picture]="src/platform/pictures/picture.cpp src/platform/pictures/pngreader.cpp src/platform/pictures/tiffreader.cpp src/platform/pictures/savepicture.cpp src/platform/pictures/jpegreader.cpp"
  [v1lists]="src/setfiles/frmoldver.cpp src/setfiles/recordreader.cpp"
  [filmtext]="src/films/srtindex.cpp src/platform/richtext/richtextbox.cpp src/platform/richtext/richtextboxformats.cpp src/platform/richtext/richtextboxpaste.cpp src/platform/richtext/rtfreader.cpp src/platform/richtext/rtfcontrolwords.cpp src/platform/richtext/rtfreaderdocument.cpp src/platform/richtext/rtfreaderparts.h"
  [language]="src/core/languagefile.cpp src/core/languagetext.cpp src/core/codedrecord.cpp"
  [laylanguages]="src/core/languagetext.cpp"
  [staging]="src/cards/mediastaging.cpp src/platform/files/lockedfolder.cpp"
  [jar]="src/export/jarfile.cpp"
  [wave]="src/export/mp3encoder.cpp"
  [mp3]="src/export/mp3encoder.cpp"
  [wordlist]="src/cards/pronunciationstore.cpp src/core/codedrecord.cpp"
  [dictlink]="src/core/dictionarylink.cpp"
  [detailtags]="src/cards/detailtags.cpp"
  [wmf]="src/platform/pictures/metafile.cpp"
  [emf]="src/platform/pictures/metafile.cpp"
  [rtfpictures]="src/platform/richtext/rtfpictures.cpp"
  [sidetext]="src/cards/sidetext.cpp src/platform/richtext/rtfpictures.cpp"
  [removing]="src/cards/mediastore.cpp"
  [installs]="src/platform/files/exportfolder.cpp src/platform/files/exportfolderparts.h src/platform/files/exportinstall.cpp src/platform/files/exportrecord.cpp src/platform/files/exportrecovery.cpp src/platform/files/placedlist.cpp src/platform/files/lockedfolder.cpp src/platform/files/pathutils.cpp"
)
# Targets that lay out text: a font Qt loads for an input stays in its caches where the fuzzer's
# check after each input takes it for a leak. Their leaks are looked for when the suite replays
# their corpus in the sanitizer build, at the end of the process.
# The metafile readers may draw for up to 6 s of processor time by design, in the drawer, which is
# ended at 7 s: only slower than that is their fault.
declare -A slowSeconds=([wmf]=8 [emf]=8)
# Inputs of up to 8 KB, but for the HTML pasted, whose slow conversions need pages of markup: up to
# 256 KB, as a web page's selection is.
declare -A maxLen=([html]=262144)
declare -A textLayout=([v1files]=1 [v1lists]=1 [filmtext]=1 [html]=1 [sheet]=1 [richtext]=1 [language]=1)
for t in "${targets[@]}"; do
  [[ -n "${readers[$t]:-}" ]] || { echo "No fuzz target $t (one of: ${all[*]})" >&2; exit 2; }
done

command -v clang++ >/dev/null || { echo "clang++ is needed (Debian: clang, libclang-rt-dev)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
# The targets do not run from the program's folder: they name the metafile drawer built beside it.
export QUENDAL_METAFILE_DRAWER="$build/bin/drawmetafile"
# The suite's list of reports from libraries outside the project holds here too.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$root/tests/sanitizer/undefined.supp:print_stacktrace=1:halt_on_error=1"
# A program a target starts takes its own options, as in the suite (tests/sanitizer/<program>.asan-
# options): a crash of the metafile drawer ends it by a signal, which the reader counts as a crash.
# Without them the sanitizer ends the drawer with status 1, which passes for a metafile not drawn.
programOptions="include_if_exists=$root/tests/sanitizer/%b.asan-options"
jobs=${QUENDAL_JOBS:-$(nproc 2>/dev/null || echo 2)}
if ((fuzz)); then
  if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUENDAL_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")
fi

status=0
for t in "${targets[@]}"; do
  bin="$build/tests/fuzz/fuzz_$t"
  work="$build/work/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  if ((fuzz)); then
    echo "== fuzz_$t for $seconds s"
    # The profile of the fuzzing itself is not wanted; the coverage pass makes its own.
    leaks=1
    [[ -n "${textLayout[$t]:-}" ]] && leaks=0
    # intercept_tls_get_addr=0: as in the suite (tests/CMakeLists.txt), the runtime's guess at a
    # dynamic TLS block's bounds can crash the leak checker.
    if ! ASAN_OPTIONS="detect_leaks=$leaks:intercept_tls_get_addr=0:$programOptions" LLVM_PROFILE_FILE="$build/work/$t.fuzz.profraw" \
        "$bin" -max_total_time="$seconds" -timeout=10 -report_slow_units="${slowSeconds[$t]:-1}" -max_len="${maxLen[$t]:-8192}" \
        -rss_limit_mb=2048 -detect_leaks=$leaks -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$corpora/$t" 2>"$build/work/$t.log"; then
      status=1
    fi
    grep -E '^(stat::|INFO: Done|==[0-9]+==|SUMMARY|Slowest unit)' "$build/work/$t.log" || true
    # libFuzzer names a slow input's time in the log and keeps it as slow-unit-<hash>.
    grep -q '^Slowest unit' "$build/work/$t.log" && status=1
    if compgen -G "$findings/*" >/dev/null; then
      echo "findings of fuzz_$t:"; ls "$findings"; status=1
    fi
  fi
  if ((merge)); then
    fresh=$(mktemp -d)
    # A merge that fails (an input that crashes on the way) leaves the corpus as it was.
    if ! ASAN_OPTIONS="detect_leaks=0:$programOptions" LLVM_PROFILE_FILE="$build/work/$t.merge.profraw" "$bin" -merge=1 \
        -timeout=10 -rss_limit_mb=2048 -max_len="${maxLen[$t]:-8192}" -artifact_prefix="$findings/" "$fresh" \
        "$corpora/$t" "$work" 2>"$build/work/$t.merge.log"; then
      echo "the merge of fuzz_$t failed (see $build/work/$t.merge.log); its corpus is unchanged"
      rm -rf "$fresh"; status=1; continue
    fi
    find "$corpora/$t" -maxdepth 1 -type f ! -name 'fault-*' -delete
    # The fault-* inputs stay under their names, not twice.
    for f in "$corpora/$t"/fault-*; do
      [[ -f "$f" ]] && rm -f "$fresh/$(sha1sum "$f" | cut -d' ' -f1)"
    done
    cp -n "$fresh"/* "$corpora/$t"/ 2>/dev/null || true
    rm -rf "$fresh"
    echo "corpus of fuzz_$t: $(ls "$corpora/$t" | wc -l) inputs"
  fi
  if ((coverage)); then
    profiles="$build/coverage/$t"
    rm -rf "$profiles"; mkdir -p "$profiles"
    # A leak found at the exit would end the process before its profile is written.
    ASAN_OPTIONS="detect_leaks=0:$programOptions" LLVM_PROFILE_FILE="$profiles/%p.profraw" "$bin" -runs=0 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" "$corpora/$t" "$work" >/dev/null 2>&1 || true
    llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
    sources=()
    for s in ${readers[$t]}; do sources+=("$root/$s"); done
    echo "== lines of fuzz_$t's reader reached"
    # The compiler cache names a file compiled on its own from the build folder ("build-fuzz/../src").
    llvm-cov-14 report "$bin" -instr-profile="$profiles/merged.profdata" -path-equivalence="$build/..,$root" \
      "${sources[@]}" |
      sed "s|$root/||"
    # The files also hold what no reader of bytes does (the windows, the database): the lines of
    # the functions the inputs entered, and the functions they never entered.
    llvm-cov-14 report "$bin" -instr-profile="$profiles/merged.profdata" -path-equivalence="$build/..,$root" \
      -show-functions "${sources[@]}" |
      awk 'NF == 10 && $1 != "Name" && $1 != "TOTAL" {
             if ($5 > $6) { total += $5; missed += $6 } else if ($5 > 0) { idle = idle " " $1 } }
           END { if (total) printf "lines of the functions entered: %d of %d (%.1f%%)\nnever entered:%s\n",
                   total - missed, total, 100 * (total - missed) / total, idle }' | c++filt
  fi
done
exit $status
