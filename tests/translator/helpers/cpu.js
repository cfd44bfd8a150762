// The helper test on an emulated 8086 (DOSBox-X, through tests/cpu/machine.js):
// node cpu.js DIST WORK runs WORK/FLAGS.COM, to show the processor, then
// WORK/HELPERS.COM on WORK/CASES.BIN, and compares what it prints with
// WORK/expect.txt, the lines that cases.py computed. An instruction of the
// 80186 or later hangs the 8086.
"use strict";
const fs = require("fs");
const path = require("path");
const run_machine_process = require(path.join(__dirname, "..", "..", "cpu", "run_machine.js"));

const [dist, work] = process.argv.slice(2, 4).map((name) => path.resolve(name));
const timeout = Number(process.env.SILOSET_CPU_TIMEOUT || 120);
const CRLF = "\r\n";

// as tests/cpu/check.js: a small PC that starts fast, its console read, no redirection
const conf = [
  "[dosbox]", "memsize=1", "startbanner=true", "fastbioslogo=true",
  "[cpu]", "core=normal", "cputype=8086", "cycles=fixed 60000",
  "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
  "[autoexec]", "@ECHO OFF", "MOUNT C c", "C:", "CALL CPU.BAT", "",
].join("\n");
// FLAGS.COM (tests/dos/tools) prints F000 F000 on an 8088, 8086 or 80186 (tests/cpu/check.js)
const batch = ["@ECHO OFF", "ECHO @@BEGIN", "ECHO @@ FLAGS", "FLAGS.COM", "ECHO @@ HELPERS", "HELPERS.COM", "ECHO @@END", ""];
const scratch = fs.mkdtempSync(path.join(require("os").tmpdir(), "siloset-helpers-"));
fs.writeFileSync(path.join(scratch, "CPU.BAT"), batch.join(CRLF));
const files = { "CPU.BAT": path.join(scratch, "CPU.BAT") };
for (const name of ["FLAGS.COM", "HELPERS.COM", "CASES.BIN"]) {
  files[name] = path.join(work, name);
}
const want = fs.readFileSync(path.join(work, "expect.txt"), "latin1").split("\n").filter((l) => l);

(async () => {
  const started = Date.now();
  let result;
  for (let attempt = 1; attempt <= 3; attempt++) {
    result = await run_machine_process({ dist, conf, files, timeout });
    // a trap of the emulator before the batch began is tried again (tests/cpu/check.js)
    if (result.finished || !result.trapped || result.console.includes("@@BEGIN")) {
      break;
    }
  }
  fs.rmSync(scratch, { recursive: true, force: true });
  const problems = [];
  if (!result.finished) {
    problems.push(`DOSBox-X: ${result.fault}`);
  }
  const got = {};
  for (const part of result.console.split("@@ ").slice(1)) {
    const [name, ...lines] = part.split(CRLF).filter((l) => l);
    got[name.trim()] = lines;
  }
  const flags = (got.FLAGS || []).join(" ");
  if (flags !== "F000 F000") {
    problems.push(`FLAGS.COM: ${JSON.stringify(flags)}, not F000 F000: not an 8086`);
  }
  const lines = got.HELPERS || [];
  if (lines.join("\n") !== want.join("\n")) {
    // the lines that cases.py did not compute, then those it did that are missing
    lines.filter((l) => !want.includes(l)).forEach((l) => problems.push(`printed: ${l}`));
    want.filter((l) => !lines.includes(l)).forEach((l) => problems.push(`not printed: ${l}`));
    problems.push("the lines differ");
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`${problems.length ? "FAIL" : "ok  "} 8086  ${lines.length} lines of HELPERS.COM, ${want.length} expected, in ${seconds} s`);
  problems.slice(0, 40).forEach((problem) => console.log("  " + problem));
  process.exit(problems.length ? 1 : 0);
})();
