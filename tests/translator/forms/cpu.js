// The forms test's programs on an emulated 8086 and 80286 (DOSBox-X, through
// tests/cpu/machine.js): node cpu.js DIST WORK PROGRAM... runs WORK/FLAGS.COM,
// to show the processor, then each WORK/PROGRAM.COM with an argument, so that
// it prints only its sum line, and compares that line with the one the
// program wrote under DOSBox (WORK/PROGRAM.TXT, its last line). An
// instruction of the 80186 or later hangs the 8086; PUSH SP done with the
// 8086's own push gives another value there than on the 80286.
"use strict";
const fs = require("fs");
const path = require("path");
const run_machine_process = require(path.join(__dirname, "..", "..", "cpu", "run_machine.js"));

const [dist, work] = process.argv.slice(2, 4).map((name) => path.resolve(name));
const programs = process.argv.slice(4);
const timeout = Number(process.env.SILOSET_CPU_TIMEOUT || 120);
const CRLF = "\r\n";

// as tests/cpu/check.js: a small PC that starts fast, its console read, no redirection
function dosbox_conf(cputype) {
  return [
    "[dosbox]", "memsize=1", "startbanner=true", "fastbioslogo=true",
    "[cpu]", "core=normal", `cputype=${cputype}`, "cycles=fixed 60000",
    "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
    "[autoexec]", "@ECHO OFF", "MOUNT C c", "C:", "CALL CPU.BAT", "",
  ].join("\n");
}

// FLAGS.COM (tests/dos/tools) shows FLAGS bits 12-15 written clear, then set:
// that the PC has the processor it is said to have (tests/cpu/check.js)
const processors = [{ cputype: "8086", flags: "F000 F000" }, { cputype: "286", flags: "0000 0000" }];
const batch = ["@ECHO OFF", "ECHO @@BEGIN", "ECHO @@ FLAGS", "FLAGS.COM"];
for (const program of programs) {
  batch.push(`ECHO @@ ${program}`, `${program}.COM /S`);
}
batch.push("ECHO @@END", "");
const scratch = fs.mkdtempSync(path.join(require("os").tmpdir(), "siloset-forms-"));
fs.writeFileSync(path.join(scratch, "CPU.BAT"), batch.join(CRLF));
const files = { "CPU.BAT": path.join(scratch, "CPU.BAT"), "FLAGS.COM": path.join(work, "FLAGS.COM") };
const want = {};
for (const program of programs) {
  files[`${program}.COM`] = path.join(work, `${program}.COM`);
  const lines = fs.readFileSync(path.join(work, `${program}.TXT`), "latin1").split(/\r?\n/).filter((l) => l);
  want[program] = lines.length ? lines[lines.length - 1] : "(no output under DOSBox)";
}

function run_machine(cputype) {
  return run_machine_process({ dist, conf: dosbox_conf(cputype), files, timeout });
}

async function check({ cputype, flags }) {
  const started = Date.now();
  let result;
  for (let attempt = 1; attempt <= 3; attempt++) {
    result = await run_machine(cputype);
    // a trap of the emulator before the batch began is tried again (tests/cpu/check.js)
    if (result.finished || !result.trapped || result.console.includes("@@BEGIN")) {
      break;
    }
  }
  const problems = [];
  if (!result.finished) {
    problems.push(`DOSBox-X: ${result.fault}`);
  }
  const got = {};
  for (const part of result.console.split("@@ ").slice(1)) {
    const [name, ...lines] = part.split(CRLF).filter((l) => l);
    got[name.trim()] = lines.length ? lines[lines.length - 1] : "(nothing)";
  }
  if (got.FLAGS !== flags) {
    problems.push(`FLAGS.COM: ${JSON.stringify(got.FLAGS || "(nothing)")}, not ${flags}: not the processor asked for`);
  }
  for (const program of programs) {
    if (got[program] !== want[program]) {
      problems.push(`${program}: ${JSON.stringify(got[program] || "(not run)")}, under DOSBox ${JSON.stringify(want[program])}`);
    }
  }
  return { cputype, problems, seconds: (Date.now() - started) / 1000 };
}

(async () => {
  const results = await Promise.all(processors.map(check));
  fs.rmSync(scratch, { recursive: true, force: true });
  let failed = 0;
  for (const { cputype, problems, seconds } of results) {
    console.log(`${problems.length ? "FAIL" : "ok  "} ${cputype.padEnd(5)} FLAGS as it must be, ${programs.length} programs, the sums of DOSBox's run, in ${seconds.toFixed(1)} s`);
    problems.forEach((problem) => console.log("  " + problem));
    failed += problems.length ? 1 : 0;
  }
  process.exit(failed ? 1 : 0);
})();
