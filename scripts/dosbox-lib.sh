# Running DOS programs in headless DOSBox, shared by scripts/try and the
# DOSBox test suite; source it from bash. DOSBox 0.74 emulates a 16550A
# behind COM1 (03F8) and COM2 (02F8); COM3 and COM4 are left disabled, so
# their BIOS words are 0.

# dosbox_run DIR BATCH: one fresh emulated PC that mounts DIR as C:, runs
# C:\BATCH and exits; DOSBox's own log goes to DIR/DOSBOX.LOG. Fails when
# DOSBox fails or takes longer than DOSBOX_TIMEOUT seconds (default 120);
# DOSBox running a program that hangs does not end on SIGTERM, so SIGKILL
# follows 5 seconds later.
dosbox_run() {
  local dir batch home status
  dir=$(cd "$1" && pwd)
  batch=$2
  home=$(mktemp -d)
  # no [serial] port is ever opened on the host: dummy ports only emulate the chip
  cat >"$home/siloset.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[serial]
serial1=dummy
serial2=dummy
serial3=disabled
serial4=disabled
[autoexec]
@ECHO OFF
MOUNT C "$dir"
C:
CALL $batch
EXIT
CONF
  status=0
  # HOME apart, so that no dosbox.conf of the user's is read or written
  HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 "${DOSBOX_TIMEOUT:-120}" dosbox -conf "$home/siloset.conf" -noconsole \
    >"$dir/DOSBOX.LOG" 2>&1 </dev/null || status=$?
  rm -rf "$home"
  if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      echo "DOSBox did not finish within ${DOSBOX_TIMEOUT:-120} s" >&2
    else
      echo "DOSBox failed with status $status" >&2
    fi
    tail -n 20 "$dir/DOSBOX.LOG" >&2
    return 1
  fi
}

# dos_status_lines FILE TAG MAX: batch lines that append "TAG n" to FILE for
# the ERRORLEVEL n of the command before them, exactly for n below MAX and as
# "TAG MAX+" above. The redirection comes first on each line: DOSBox does not
# see a > that stands after an unpaired double quote.
dos_status_lines() {
  local file=$1 tag=$2 max=$3 n
  echo "IF NOT ERRORLEVEL 1 >>$file ECHO $tag 0"
  for ((n = 1; n < max; n++)); do
    echo "IF ERRORLEVEL $n IF NOT ERRORLEVEL $((n + 1)) >>$file ECHO $tag $n"
  done
  echo "IF ERRORLEVEL $max >>$file ECHO $tag $max+"
}

# dos_check_text WHAT TEXT: refuses what a DOS command line cannot carry
# through a batch file: < > | (redirection and pipes wherever they stand),
# control characters and anything outside printable ASCII.
dos_check_text() {
  local what=$1 text=$2 LC_ALL=C
  if [[ $text == *[\<\>\|]* ]]; then
    echo "$what: DOS takes < > and | as redirection, so they cannot be passed: $text" >&2
    return 1
  fi
  if [[ $text == *[^\ -~]* ]]; then
    echo "$what: only printable ASCII characters can be passed to DOS: $(printf %q "$text")" >&2
    return 1
  fi
}

# dos_quote_arg ARG: ARG written so that SILOSET's command-tail splitter gives
# it back unchanged: quoted when empty or holding a blank, each double quote as
# \", backslashes before the closing quote kept outside it; % doubled for the
# batch file.
dos_quote_arg() {
  local arg=$1 body tail=""
  arg=${arg//\"/\\\"}
  if [[ -z $arg || $arg == *" "* ]]; then
    body=$arg
    while [[ $body == *\\ ]]; do
      body=${body%\\}
      tail+='\'
    done
    arg="\"$body\"$tail"
  fi
  printf '%s' "${arg//%/%%}"
}

# cpu_npm_install: the npm package "emulators" (DOSBox-X) in build/cpu/npm,
# exactly as tests/cpu/package-lock.json pins it (npm ci checks its
# integrity), installed again only when the lock file changes
cpu_npm_install() {
  local npm_dir=build/cpu/npm
  if ! cmp -s tests/cpu/package-lock.json $npm_dir/package-lock.json ||
    [ ! -f $npm_dir/node_modules/emulators/dist/wdosbox-x.wasm ]; then
    rm -rf $npm_dir
    mkdir -p $npm_dir
    cp tests/cpu/package.json tests/cpu/package-lock.json $npm_dir/
    (cd $npm_dir && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
}
