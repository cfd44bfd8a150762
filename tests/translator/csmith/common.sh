# shellcheck shell=bash disable=SC2034,SC2154 # its variables and the sourcing script's go both ways
# What tests/translator/csmith/run and reduce share: how the programs are
# generated, built for the host and for DOS, run and compared. Sourced from
# the top of the tree, after scripts/dosbox-lib.sh.

csmith_dir=$PWD/tests/translator/csmith
csmith_build=$PWD/build/csmith
# where the DOS builds' NAME.COM and NAME.ELF are
dos_out=$csmith_build

# Two kinds of program. The whole of Csmith's type system (the full ones,
# sSEED): 16-bit types, bit-fields, unions, whose meaning on MSP430 is not
# the host's, judged by the MSP430 simulator alone. And programs whose
# meaning does not hang on int's width (the narrow ones, nSEED; README.md),
# which the host's build must print too: no 16-bit type, and so no
# arithmetic in it, since int16_t and uint16_t are int and unsigned int on
# MSP430 but promoted to int on the host; no bit-fields, whose widths Csmith
# cuts to int's; no unions, whose padding the two layouts place apart. Both
# small enough for a .COM and a few seconds of DOSBox.
csmith_size_options=(
  --max-funcs 8 --max-block-depth 4 --max-block-size 4 --max-expr-complexity 8
  --max-array-dim 3 --max-array-len-per-dim 6 --max-struct-fields 8
)
# No packed structures in either: clang's MSP430 code reads and writes a
# packed int32_t at an odd address with word instructions, which an MSP430
# (and mspdebug) does at the even address below, the 8086 where it says.
csmith_options=(
  --probability-configuration "$csmith_dir/types.conf"
  --no-bitfields --no-unions --no-packed-struct "${csmith_size_options[@]}"
)
# the full ones without pointers: clang then keeps more values in registers,
# bytes beside words, where a wrong high byte of the translator's would show
# (the translations of a fifth of them, not a fifteenth, change when the
# translator keeps a byte's high byte); the narrow ones keep pointers
csmith_full_options=(--no-pointers --no-packed-struct "${csmith_size_options[@]}")

# csmith_widen FILE: the bit-fields that Csmith makes wider than 16 bits, of
# type int or unsigned (the width of its int), made int32_t and uint32_t,
# which hold them on MSP430 and are the same types on the host
csmith_widen() {
  perl -pi -e 's/\b(signed|unsigned)(\s+f\d+\s*:\s*(\d+);)/($3 > 16 ? ($1 eq "signed" ? "int32_t" : "uint32_t") : $1) . $2/e' "$1"
}

# a program that runs through more edges on the host than this (thousands)
# would take DOSBox too long; one whose image and data end beyond this
# address leaves too little stack below 64 KB
max_kilo_edges=5000
# seconds a host run may take: those within the edge budget take well under
# one; one that takes longer spins where no edge is counted (an endless loop
# without side effects, which clang makes a jump to itself)
host_timeout=5
max_image_end=$((0xD000))
# seconds a program may run in DOSBox before it counts as hung, and on the
# MSP430 simulator before it counts as too slow for it (the simulator runs
# clang's code a few times slower than DOSBox runs the translation)
dos_program_timeout=${CSMITH_DOS_TIMEOUT:-60}
sim_timeout=30

# The host build: i386 without a C library, so that int32_t is int and long
# and pointers are 32 bits, as on MSP430 but for int; the same headers and
# glue as for DOS; undefined behaviour traps, and Csmith's own is skipped.
host_flags=(
  -m32 -O1 -ffreestanding -fno-stack-protector -fno-pic -no-pie -static -nostdlib -w
  "-I$csmith_dir/glue" "-I$csmith_dir/glue/include" -I/usr/include/csmith -Dmain=csmith_main
  -fsanitize=undefined -fno-sanitize=alignment -fsanitize-trap=undefined -fno-sanitize-link-runtime -fsanitize-coverage=trace-pc-guard
)

# cache_dir DIR KEY: DIR, emptied unless it was made with the same KEY (the
# options and files its contents were made with)
cache_dir() {
  local dir=$1 key
  key=$(printf '%s' "$2" | md5sum | cut -d' ' -f1)
  if [ ! -f "$dir/.key" ] || [ "$(cat "$dir/.key")" != "$key" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    printf '%s\n' "$key" >"$dir/.key"
  fi
}

# host_prepare DIR: the glue's start-up, built into DIR
host_prepare() {
  local dir=$1 builtins
  builtins=$(clang -m32 --rtlib=compiler-rt -print-libgcc-file-name)
  if [ ! -f "$builtins" ]; then
    echo "no compiler-rt builtins for i386 ($builtins): apt-get install libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev" >&2
    return 1
  fi
  printf '%s\n' "$builtins" >"$dir/builtins"
  clang -m32 -O1 -ffreestanding -fno-stack-protector -fno-pic -DCSMITH_MAX_EDGES="${max_kilo_edges}000ULL" \
    -c "$csmith_dir/glue/host.c" -o "$dir/start.o"
}

# host_one DIR NAME SOURCE: DIR/NAME built and run; DIR/NAME.out its output,
# DIR/NAME.state "ok THOUSANDS-OF-EDGES" or what went wrong
host_one() {
  local dir=$1 name=$2 source=$3 status=0
  local -a flags
  read -ra flags <<<"$CSMITH_HOST_FLAGS"
  if ! clang "${flags[@]}" "$source" "$CSMITH_DIR/glue/runtime.c" "$dir/start.o" "$(cat "$dir/builtins")" \
    -o "$dir/$name" >"$dir/$name.log" 2>&1; then
    printf 'host-error %s\n' "$(head -n 3 "$dir/$name.log" | tr '\n' ' ')" >"$dir/$name.state"
    return 0
  fi
  timeout "$host_timeout" "$dir/$name" 1 >"$dir/$name.out" 2>"$dir/$name.edges" || status=$?
  if [ "$status" -eq 125 ]; then
    echo "slow more edges on the host than the $max_kilo_edges thousand that DOS runs in seconds" >"$dir/$name.state"
  elif [ "$status" -eq 124 ]; then
    echo "slow still running after $host_timeout s on the host" >"$dir/$name.state"
  elif [ "$status" -ne 0 ]; then
    echo "host-ub stopped with status $status on the host: a UBSan trap (132) or a fault, undefined behaviour" >"$dir/$name.state"
  else
    echo "ok $(cat "$dir/$name.edges")" >"$dir/$name.state"
  fi
}
export CSMITH_HOST_FLAGS="${host_flags[*]}" CSMITH_DIR=$csmith_dir max_kilo_edges host_timeout
export -f host_one

# dos_name NAME: the program's name in the DOS build tree
dos_name() {
  echo "csmith_$1"
}

# dos_build WORK NAMES-ARRAY: each program NAME.COM in $csmith_build, built
# by siloset_dos_program (build.cmake), with the log of each that failed in
# WORK/failed/NAME. The folder of programs holds those of this run, each
# file left as it was when unchanged, so that ninja rebuilds only new ones.
dos_build() {
  local work=$1 name file
  local -n list=$2
  local -a targets=()
  local -A wanted=()
  rm -rf "$work/failed"
  mkdir -p "$csmith_build/programs" "$work/failed"
  for name in "${list[@]}"; do
    targets+=("$(dos_name "$name").COM")
    [[ $name == kept_* ]] && continue
    wanted[$name.c]=1
    cmp -s "${source_of[$name]}" "$csmith_build/programs/$name.c" ||
      cp "${source_of[$name]}" "$csmith_build/programs/$name.c"
  done
  for file in "$csmith_build"/programs/*.c; do
    [ -e "$file" ] || continue
    [ -n "${wanted[$(basename "$file")]:-}" ] || rm "$file"
  done
  # configured once; ninja runs cmake again when the set of programs changes
  if ! grep -qs "^SILOSET_CSMITH_PROGRAMS:PATH=$csmith_build/programs$" "$csmith_build/CMakeCache.txt" &&
    ! cmake --preset dos -B "$csmith_build" -DSILOSET_CSMITH_PROGRAMS="$csmith_build/programs" \
      >"$work/configure.log" 2>&1; then
    cat "$work/configure.log" >&2
    return 1
  fi
  [ ${#targets[@]} -gt 0 ] || return 0
  ninja -C "$csmith_build" -k 0 -j "$jobs" "${targets[@]}" >"$work/build.log" 2>&1 || true
  # each failed step's lines, up to the next step, under the program it is for
  awk -v dir="$work/failed" '
    /^\[[0-9]+\/[0-9]+\] / || /^ninja: / { out = ""; next }
    /^FAILED: / {
      out = ""
      if (match($0, /csmith_(kept_[A-Za-z0-9_-]+|[sne][0-9]+)/)) out = dir "/" substr($0, RSTART, RLENGTH)
    }
    out != "" { print >> out }
  ' "$work/build.log"
}

# dos_build_in ROOT WORK NAMES-ARRAY: as dos_build, but the MSP430 compile
# step by the clang of the Debian tree ROOT (a chroot, for another release's
# clang), in the steps of siloset_dos_program; the rest on this machine, the
# programs into $dos_out
dos_build_in() {
  local root=$1 work=$2 name target tag dir flags cxx cflags codegen
  local -n list=$3
  tag=csmith-$$
  dir=$root/tmp/$tag
  rm -rf "$work/failed" "$dos_out"
  mkdir -p "$work/failed" "$dos_out" "$dir"
  cp -r src "$dir/src"
  cp -r "$csmith_dir/glue" "$dir/glue"
  cp -r /usr/include/csmith "$dir/csmith"
  for name in "${list[@]}"; do
    cp "${source_of[$name]}" "$dir/$name.c"
  done
  # the whole program compiled with the DOS build's options
  codegen=$(grep -v '^#' cmake/msp430_codegen.options | tr '\n' ' ')
  flags="--target=msp430 -Oz -ffreestanding -ffunction-sections -fdata-sections -gline-tables-only -gdwarf-4"
  flags+=" -I/tmp/$tag/src -Wall -Wextra -Wshadow -Wundef -Werror"
  cxx="-std=c++17 -ffreestanding -fno-exceptions -fno-rtti"
  cflags="-x c -w -I/tmp/$tag/glue -I/tmp/$tag/glue/include -I/tmp/$tag/csmith -Dmain=csmith_main"
  # the start-up and the glue once, then each program with them as one module
  chroot "$root" sh -c "cd /tmp/$tag && for f in main cmdtail console env dos_calls; do
      clang++ $flags $cxx -emit-llvm -c src/dos/\$f.cpp -o \$f.bc || exit 1; done &&
    clang++ $flags $cxx -emit-llvm -c glue/dos.cpp -o glue.bc &&
    clang++ $flags $cflags -emit-llvm -c glue/runtime.c -o runtime.bc" >"$work/common.log" 2>&1 || {
    cat "$work/common.log" >&2
    return 1
  }
  for source in src/dos/start.S src/dos/dos_calls.S translator/runtime/mspabi.S; do
    # homes.h: the register homes, which the csmith tree's configure wrote
    c++ -m32 -I"$csmith_build/homes" -c "$source" -o "$dos_out/$(basename "$source").o"
  done
  printf '%s\n' "${list[@]}" | xargs -P "$jobs" -I{} sh -c "chroot '$root' sh -c 'cd /tmp/$tag &&
      clang++ $flags $cflags -emit-llvm -c {}.c -o {}.bc &&
      llvm-link -o {}.linked.bc main.bc cmdtail.bc console.bc env.bc dos_calls.bc glue.bc runtime.bc {}.bc &&
      opt -passes=internalize,globaldce -internalize-public-api-list=dos_main {}.linked.bc -o {}.internal.bc &&
      clang --target=msp430 $codegen -S {}.internal.bc -o {}.msp430.s' >'$dos_out/{}.log' 2>&1 || echo clang >>'$dos_out/{}.log'"
  export dir work dos_out
  export -f dos_finish dos_step dos_name
  # shellcheck disable=SC2016 # $1 is the inner shell's
  printf '%s\n' "${list[@]}" | xargs -P "$jobs" -I{} bash -c 'dos_finish "$1"' _ {}
  rm -rf "$dir"
}

# dos_finish NAME: the rest of dos_build_in's steps for one program, from
# its MSP430 assembly in $dir
dos_finish() {
  local name=$1 target
  target=$(dos_name "$name")
  if [ ! -f "$dir/$name.msp430.s" ]; then
    cp "$dos_out/$name.log" "$work/failed/$target"
    return 0
  fi
  cp "$dir/$name.msp430.s" "$dos_out/$target.msp430.s"
  cp "$dir/$name.internal.bc" "$dos_out/$target.internal.bc"
  # each step's log under the program when it fails, its command first, as ninja's are
  if dos_step "$work/failed/$target" python3 translator/msp430_to_8086.py "$dos_out/$target.msp430.s" \
    -o "$dos_out/$target.s" &&
    dos_step "$work/failed/$target" as --32 -o "$dos_out/$target.o" "$dos_out/$target.s" &&
    dos_step "$work/failed/$target" ld -m elf_i386 -T src/dos/dos.ld --gc-sections --build-id=none \
      --no-warn-rwx-segments --oformat elf32-i386 -o "$dos_out/$target.ELF" "$dos_out/$target.o" "$dos_out"/*.S.o; then
    objcopy -O binary "$dos_out/$target.ELF" "$dos_out/$target.COM" || true
  fi
}

# dos_step LOG COMMAND...: COMMAND, and when it fails, it and its output in LOG
dos_step() {
  local log=$1 output
  shift
  output=$("$@" 2>&1) && return 0
  printf '%s\n%s\n' "$*" "$output" >"$log"
  return 1
}

# dos_outcome WORK NAME: state and info for the program's DOS build: ok, or
# which step failed and how
dos_outcome() {
  local work=$1 name=$2 target log end
  target=$(dos_name "$name")
  log=$work/failed/$target
  state=ok
  info=""
  if [ -f "$log" ]; then
    if grep -q 'msp430_to_8086.py' "$log"; then
      state=refused
      info=$(grep -m 3 'error:' "$log")
    elif grep -q 'undefined reference to' "$log"; then
      state=helper-missing
      info="the runtime lacks $(grep -o "undefined reference to \`[^']*'" "$log" | sed "s/.*\`//; s/'//" | sort -u | tr '\n' ' ')"
    elif grep -q 'relocation truncated to fit: R_386_16' "$log"; then
      state=large
      info="its image passes 64 KB: $(grep -m 1 'relocation truncated' "$log")"
    elif grep -q 'too large for field of 2 bytes' "$log"; then
      # an offset into a section that passes 64 KB: the program's data do not fit
      state=large
      info="its data pass 64 KB: $(grep -m 1 'too large for field' "$log")"
    elif grep -qE '/as( |$)|--32 ' "$log"; then
      state=assembler
      info=$(grep -m 3 -i 'error' "$log")
    elif grep -q 'clang' "$log"; then
      state=compile
      info=$(grep -m 3 -iE 'error|fatal|assert' "$log")
    else
      state="link"
      info=$(tail -n 3 "$log")
    fi
    return 0
  fi
  if [ ! -f "$dos_out/$target.COM" ]; then
    state=error
    info="the build left no $target.COM and no failure"
    return 0
  fi
  end=$(nm "$dos_out/$target.ELF" | sed -n 's/^\([0-9a-f]*\) . _end$/\1/p')
  if ((0x$end > max_image_end)); then
    state=large
    info="its code and data end at $((0x$end)), beyond $max_image_end, too little room for the stack"
  fi
}

# dos_run_all DIR NAMES-ARRAY: every program run in DOSBox, as PNNNN.COM 1
# >PNNNN.OUT, its ERRORLEVEL in ST.TXT; a program that runs longer than
# $dos_program_timeout s is stopped with DOSBox and the rest run in a new start
dos_run_all() {
  local dir=$1 index=0 first=0 name id
  local -n all=$2
  declare -gA dos_id=()
  for name in "${all[@]}"; do
    index=$((index + 1))
    id=$(printf 'P%04d' "$index")
    dos_id[$name]=$id
    cp "$dos_out/$(dos_name "$name").COM" "$dir/$id.COM"
  done
  : >"$dir/ST.TXT"
  while ((first < ${#all[@]})); do
    {
      echo "@ECHO OFF"
      for ((index = first; index < ${#all[@]}; index++)); do
        id=${dos_id[${all[index]}]}
        echo "$id.COM 1 >$id.OUT"
        dos_status_lines ST.TXT "$id" 4
      done
    } | sed 's/$/\r/' >"$dir/RUN.BAT"
    dos_watch "$dir" RUN.BAT
    # the first program without a status ran too long; the next one goes on
    first=$(tr -d '\r' <"$dir/ST.TXT" | wc -l)
    if ((first < ${#all[@]})); then
      echo "  ${dos_id[${all[first]}]} (${all[first]}) still ran after $dos_program_timeout s; DOSBox starts again after it"
      echo "${dos_id[${all[first]}]} timeout" >>"$dir/ST.TXT"
      first=$((first + 1))
    fi
  done
}

# dos_watch DIR BATCH: dosbox_run, stopped when DIR/ST.TXT gains no line for
# $dos_program_timeout s
dos_watch() {
  local dir=$1 batch=$2 runner lines seen=-1 quiet=0 child
  DOSBOX_TIMEOUT=100000 dosbox_run "$dir" "$batch" >/dev/null 2>&1 &
  runner=$!
  while kill -0 "$runner" 2>/dev/null; do
    sleep 1
    lines=$(wc -l <"$dir/ST.TXT")
    if [ "$lines" != "$seen" ]; then
      seen=$lines
      quiet=0
    elif ((++quiet > dos_program_timeout)); then
      # dosbox_run's timeout passes the signal on to DOSBox
      for child in $(pgrep -P "$runner" timeout || true); do
        kill "$child" 2>/dev/null || true
      done
    fi
  done
  wait "$runner" || true
}

# clang_defect_in NAME [TREE]: status 1 when tests/translator/clang_defect.py
# finds clang's defect in the MSP430 code of the program's DOS build (in the
# build tree TREE, $csmith_build unless given: the module compiled again, by
# the clang that built it, into the same assembly), 0 when it does not, 2
# when it cannot tell; its report in defect_report
clang_defect_in() {
  local target clang module assembly tree=${2:-$csmith_build} status=0 inside=
  target=$(dos_name "$1")
  if [ -n "${clang_root:-}" ]; then
    clang="chroot $clang_root clang"
    # the module where the chroot's clang sees it: the tool hands the path to clang alone
    inside=/tmp/csmith-defect-$$-$target
    mkdir -p "$clang_root$inside"
    cp "$dos_out/$target.internal.bc" "$clang_root$inside/internal.bc"
    module=$inside/internal.bc
    assembly=$dos_out/$target.msp430.s
  else
    clang=$(sed -n 's/^SILOSET_CLANG:FILEPATH=//p' "$tree/CMakeCache.txt")
    module=$tree/$target.msp430/internal.bc
    assembly=$tree/$target.msp430/program.msp430.s
  fi
  defect_report=$(python3 tests/translator/clang_defect.py --clang "$clang" --same-as "$assembly" "$module" 2>&1) ||
    status=$?
  [ -z "$inside" ] || rm -rf "${clang_root:?}$inside"
  return "$status"
}

# msp430_assembly NAME: the MSP430 assembly of the program's DOS build, the
# file that the translator translated
msp430_assembly() {
  local target
  target=$(dos_name "$1")
  if [ -n "${clang_root:-}" ]; then
    echo "$dos_out/$target.msp430.s"
  else
    echo "$csmith_build/$target.msp430/program.msp430.s"
  fi
}

# sim_run_all WORK NAMES-ARRAY: each program's MSP430 assembly run on the
# MSP430 simulator (tests/translator/msp430/sim.py), its output in
# WORK/sim/NAME and its state in WORK/sim/NAME.state, $jobs at a time
sim_run_all() {
  local work=$1 name
  local -n programs=$2
  rm -rf "$work/sim"
  mkdir -p "$work/sim"
  python3 tests/translator/msp430/sim.py prepare "$csmith_build/msp430-sim"
  for name in "${programs[@]}"; do
    printf '%s %s\n' "$work/sim/$name" "$(msp430_assembly "$name")"
  done | xargs -r -P "$jobs" -L 1 python3 tests/translator/msp430/sim.py run "$csmith_build/msp430-sim" \
    --tail " 1" --timeout "$sim_timeout"
}

# sim_outcome WORK NAME: state and info of the program's run on the
# simulator: ok, or slow, large, helper-missing, or a failure of the oracle
sim_outcome() {
  local work=$1 name=$2 line
  line=$(cat "$work/sim/$name.state" 2>/dev/null || echo "sim-error the simulator's run left no state")
  state=${line%% *}
  info=${line#* }
  case $state in
  ok) info="" ;;
  sim-timeout) state=slow ;;
  sim-large) state=large ;;
  sim-link)
    if [[ $info == *"undefined symbol"* ]]; then
      state=helper-missing
      info="the MSP430 side lacks $(grep -o 'undefined symbol: [^ ]*' <<<"$info" | sort -u | tr '\n' ' ')"
    fi
    ;;
  esac
}

# compare_sim WORK NAME: state ok when the DOS run printed, byte for byte,
# what the MSP430 simulator's run of the same MSP430 code did and ended with
# the same status, 0; mismatch, status or timeout and what differs
compare_sim() {
  local work=$1 name=$2 id status sim_status
  id=${dos_id[$name]}
  status=$(tr -d '\r' <"$work/dos/ST.TXT" | sed -n "s/^$id //p")
  sim_status=$(cut -d' ' -f2 "$work/sim/$name.state")
  state=ok
  info=""
  if [ "$status" = timeout ]; then
    state=timeout
    info="still running in DOSBox after $dos_program_timeout s, but it ended on the MSP430 simulator"
  elif ! cmp -s "$work/sim/$name" "$work/dos/$id.OUT"; then
    state=mismatch
    diff <(tr -d '\r' <"$work/sim/$name") <(tr -d '\r' <"$work/dos/$id.OUT") >"$work/dos/$id.diff" || true
    info="the MSP430 simulator (<) and DOS (>) differ, from the first global whose checksum changed:"$'\n'$(head -n 6 "$work/dos/$id.diff")
    [ -s "$work/dos/$id.diff" ] || info="the MSP430 simulator and DOS differ: $(cmp "$work/sim/$name" "$work/dos/$id.OUT" 2>&1 | head -n 1)"
  elif [ "$status" != "$sim_status" ]; then
    state=mismatch
    info="ERRORLEVEL $status in DOS, status $sim_status on the MSP430 simulator"
  elif [ "$status" != 0 ]; then
    state=status
    info="status $status in DOS and on the MSP430 simulator"
  fi
}

# compare_host HOST NAME: state ok when the host printed what the simulator
# and DOS did (compare_sim found them the same); host-differs otherwise
compare_host() {
  local host=$1 name=$2
  state=ok
  info=""
  if ! diff <(tr -d '\r' <"$work/sim/$name") "$host/$name.out" >"$work/sim/$name.host.diff"; then
    state="host-differs"
    info="the MSP430 simulator and DOS agree (<), the host (>) differs:"$'\n'$(head -n 6 "$work/sim/$name.host.diff")
  fi
}

# is_failure STATE: whether that outcome fails the run; sim-fault: the MSP430
# code itself never reached the program's end (clang's code of a program
# whose undefined behaviour it exploits), so there is nothing to judge by
is_failure() {
  case $1 in
  slow | large | helper-missing | clang-defect | sim-fault) return 1 ;;
  *) return 0 ;;
  esac
}
