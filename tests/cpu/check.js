// The processor suite: node check.js DIST BUILD HELP ARITH_HOST runs the same
// batch on emulated PCs with an 8086, 80186, 80286, 80386, 80486 and Pentium
// (DOSBox-X of the npm package "emulators", its dist/ folder DIST), with
// SILOSET.COM and the suite's tools from BUILD and the help text HELP, and
// compares what each wrote to the console, byte for byte, with what it must
// write there; ARITH_HOST (tests/translator/arith/host) prints what ARITH.COM
// must. Each PC has SILOSET_CPU_TIMEOUT seconds (default 30) to end its batch.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const run_machine_process = require("./run_machine");

const [dist, build, help_file, arith_host] = process.argv.slice(2).map((name) => path.resolve(name));
const timeout = Number(process.env.SILOSET_CPU_TIMEOUT || 30);
const attempts = 3;

// FLAGS bits 12-15 read back once written clear, then once written set: they
// show that each emulated PC has the processor it is said to have.
const processors = [
  { cputype: "8086", flags: "F000 F000" },
  { cputype: "80186", flags: "F000 F000" },
  { cputype: "286", flags: "0000 0000" },
  { cputype: "386", flags: "0000 7000" },
  { cputype: "486", flags: "0000 7000" },
  { cputype: "pentium", flags: "0000 7000" },
];

// A small PC that starts fast: no second of BIOS logo, fixed cycles (with
// "max" DOSBox-X takes a second to find its speed), a 16550A behind COM1
// (DOSBox-X's dummy serial port), no COM2, so its BIOS word is 0. The welcome
// banner stays on: without it the shell clears the screen with ESC [2J, and
// when this build sleeps inside that escape it traps on waking (WebAssembly
// "unreachable" in device_CON::Write), more often the busier the host is.
// No redirection either: when a program whose output went to a file ends,
// this build often traps as it closes that file ("null function or function
// signature mismatch" in DOS_CloseFile), so the suite reads the console.
function dosbox_conf(cputype) {
  return [
    "[dosbox]", "memsize=1", "startbanner=true", "fastbioslogo=true",
    "[cpu]", "core=normal", `cputype=${cputype}`, "cycles=fixed 20000",
    "[serial]", "serial1=dummy", "serial2=disabled", "serial3=disabled", "serial4=disabled",
    "[autoexec]", "@ECHO OFF", "MOUNT C c", "C:", "CALL CPU.BAT", "",
  ].join("\n");
}

const CRLF = "\r\n";

// The banner exactly as SILOSET.COM writes it (code page 437 box).
function banner() {
  const rule = "\xCD".repeat(76);
  return "\xC9" + rule + "\xBB" + CRLF +
    "\xBA " + "SILOSET ver 1.4".padEnd(74) + "0\xBA" + CRLF +
    "\xBA" + " ".repeat(61) + "/? for help... \xBA" + CRLF +
    "\xBA" + " ".repeat(76) + "\xBA" + CRLF +
    "\xC8" + rule + "\xBC" + CRLF;
}

const help = fs.readFileSync(help_file, "latin1").split("\n").slice(0, -1).map((line) => line + CRLF).join("");
const report = (...lines) => banner() + lines.map((line) => line.replace(/\^G/g, "\x07") + CRLF).join("");
const com1 = "COM1's UART at #03F8 is a 16550A with its FIFOs ";

// ARITH.COM's summary lines (tests/translator/arith/arith.cpp), which must be
// the host build's, with CR LF: the 8086 takes a shift count in CL unmasked,
// later processors its low five bits, so the helpers must shift one bit at a
// time, as the shifts (S) and the helpers' edges (E) show; every group.
const arith_keys = "BWLQOSECMV";
const arith = execFileSync(arith_host, ["/S", arith_keys], { encoding: "latin1" })
  .split("\n").slice(0, -1).map((line) => line + CRLF).join("");

// The batch: plain batch lines, and steps, each a command with what it prints
// and its ERRORLEVEL; every processor must give the same.
const batch_line = (line) => ({ line });
const step = (command, output, status = 0) => ({ command, output, status });

const steps = [
  step("FLAGS.COM", (cpu) => cpu.flags + CRLF),
  step("SILOSET.COM 1 /S", () => report(com1 + "OFF."), 0),
  step("SILOSET.COM 1 /D14", () => report(com1 + "NOW ON (depth=14)."), 1),
  // bits 6 and 7 of the IIR: FIFOs on, as a 16550A shows them
  step("INPORT.COM 3FA", () => "C1" + CRLF),
  batch_line("SET SILOSET_DEPTH=4"),
  step("SILOSET.COM 1 /S", () => report(com1 + "ON (depth reset to 4)."), 1),
  step("SILOSET.COM 1 /O", () => report(com1 + "NOW OFF."), 0),
  batch_line("SET SILOSET_DEPTH="),
  step("INPORT.COM 3FA", () => "01" + CRLF),
  step("SILOSET.COM /?", () => banner() + help, 0),
  step('SILOSET.COM 2 5 "a b"', () => report(
    "COM2 is not installed in BIOS equipment area. Suggest running PORTSEAT first.^G",
    "COM5 is invalid. Must be 1,2,3 or 4.^G",
    "COMa b is invalid. Must be 1,2,3 or 4.^G"), 0),
  step(`ARITH.COM /S ${arith_keys}`, () => arith, 0),
];
// The start-up under each DOS version, on the console: argument 0 is the
// program's path from DOS 3 on and empty before, since DOS 2 leaves no path.
for (const [major, minor] of [[2, 11], [3, 30], [5, 0], [6, 22], [7, 10]]) {
  const version = `${major}.${String(minor).padStart(2, "0")}`;
  const arg0 = major >= 3 ? "C:\\ARGS.COM" : "";
  steps.push(
    batch_line(`VER SET ${major} ${minor}`),
    step("DOSVER.COM", () => `DOS ${version}` + CRLF),
    step('ARGS.COM 1 "a b" ""', () => `0 [${arg0}]${CRLF}1 [1]${CRLF}2 [a b]${CRLF}3 []${CRLF}`, 3),
    step("SILOSET.COM 1 /S", () => report(com1 + "OFF."), 0));
}
const checked = steps.filter((entry) => entry.command !== undefined);

// ERRORLEVEL as a line on the console: the shell's %ERRORLEVEL% is empty.
function status_lines() {
  const lines = ["IF NOT ERRORLEVEL 1 ECHO ERRORLEVEL 0"];
  for (let n = 1; n < 5; n++) {
    lines.push(`IF ERRORLEVEL ${n} IF NOT ERRORLEVEL ${n + 1} ECHO ERRORLEVEL ${n}`);
  }
  lines.push("IF ERRORLEVEL 5 ECHO ERRORLEVEL 5 or more");
  return lines;
}

// The batch; each step's output starts with a numbered line, so that a
// difference names its step (no /? in an ECHO line: ECHO would show its help).
const batch = ["@ECHO OFF", "ECHO @@BEGIN"];
for (const entry of steps) {
  if (entry.line !== undefined) {
    batch.push(entry.line);
  } else {
    batch.push(`ECHO @@ step ${checked.indexOf(entry) + 1}`, entry.command, ...status_lines());
  }
}
batch.push("ECHO @@END", "");

// What the console stream shows of bytes: it drops every byte from 80h up.
const console_view = (bytes) => bytes.replace(/[\x80-\xFF]/g, "");

// The console text that one processor must give.
function expected(cpu) {
  let text = "@@BEGIN" + CRLF;
  checked.forEach((entry, index) => {
    text += `@@ step ${index + 1}${CRLF}`;
    text += console_view(entry.output(cpu));
    text += `ERRORLEVEL ${entry.status}${CRLF}`;
  });
  return text;
}

const work = fs.mkdtempSync(path.join(require("os").tmpdir(), "siloset-cpu-"));
fs.writeFileSync(path.join(work, "CPU.BAT"), batch.join("\r\n"));
const files = { "CPU.BAT": path.join(work, "CPU.BAT") };
for (const name of ["SILOSET.COM", "ARGS.COM", "DOSVER.COM", "FLAGS.COM", "INPORT.COM", "ARITH.COM"]) {
  files[name] = path.join(build, name);
}

function run_machine(cpu) {
  return run_machine_process({ dist, conf: dosbox_conf(cpu.cputype), files, timeout });
}

// The text from @@BEGIN on, with the steps split apart for the report.
function by_step(text) {
  const begin = text.indexOf("@@BEGIN" + CRLF);
  return begin < 0 ? [] : text.slice(begin).split(/(?=@@ step )/);
}

async function check(cpu) {
  const started = Date.now();
  let result;
  const notes = [];
  for (let attempt = 1; attempt <= attempts; attempt++) {
    result = await run_machine(cpu);
    // a trap of the emulator before the batch began is retried, since nothing
    // of ours had run; any other fault, a hang or a wrong output is not
    if (result.finished || !result.trapped || result.console.includes("@@BEGIN")) {
      break;
    }
    notes.push(`  attempt ${attempt}: DOSBox-X trapped before the batch began (${result.fault}); starting it again`);
  }
  const problems = [];
  const want = expected(cpu);
  if (!result.finished) {
    problems.push(`DOSBox-X: ${result.fault}`);
  }
  const got = result.console.slice(Math.max(0, result.console.indexOf("@@BEGIN" + CRLF)));
  if (got !== want) {
    const want_steps = by_step(want);
    const got_steps = by_step(got);
    for (let i = 0; i < Math.max(want_steps.length, got_steps.length); i++) {
      if (want_steps[i] !== got_steps[i]) {
        problems.push(`first difference at ${(want_steps[i] || got_steps[i]).split(CRLF)[0]}`);
        problems.push(`  expected: ${JSON.stringify(want_steps[i] || "")}`);
        problems.push(`  actual:   ${JSON.stringify(got_steps[i] || "")}`);
        break;
      }
    }
  }
  return { cpu, problems, notes, seconds: (Date.now() - started) / 1000 };
}

(async () => {
  const results = await Promise.all(processors.map(check));
  fs.rmSync(work, { recursive: true, force: true });
  let failed = 0;
  for (const { cpu, problems, notes, seconds } of results) {
    const verdict = problems.length === 0 ? "ok  " : "FAIL";
    console.log(`${verdict} ${cpu.cputype.padEnd(7)} FLAGS ${cpu.flags}: ${checked.length} steps in ${seconds.toFixed(1)} s`);
    notes.forEach((note) => console.log(note));
    problems.forEach((problem) => console.log("  " + problem));
    failed += problems.length === 0 ? 0 : 1;
  }
  console.log(`processor suite: ${processors.length} processors, ${failed} failures`);
  process.exit(failed === 0 ? 0 : 1);
})();
