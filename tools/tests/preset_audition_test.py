#!/usr/bin/env python3
"""Tests of quorvane-render --render-presets, run by CTest: one case per invocation.

    preset_audition_test.py CASE --tool PATH --presets DIR --work DIR

factory: every factory preset is in one of the categories the save dialog offers, each of
         them holds at least four, and every preset plays a phrase of its category through
         the renderer; each WAV is finite, below full scale, clearly heard, within 2 dB RMS
         of the library's median, and dies away after the phrase.
folder:  a folder with a good preset, a broken one and a file without category: the good
         ones are rendered, the broken one is named and the exit status says so; folders
         that do not exist or hold no presets are refused.
names:   presets whose names are too long for a file, hold control characters or path
         separators, or come out the same once made safe: each gets a WAV of its own.
refusals: presets the tool refuses among good ones: each is named with the reader's
         reason, the others are rendered, and the exit status is 1.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_test import Wav, check, failures  # noqa: E402

# The categories the save dialog offers (source/editor/PresetsDialog.cpp), in its order.
CATEGORIES = ("Bars", "Bass", "Leads", "Pads", "Strikes", "Strings", "Soundscapes")
LOUDNESS_TOLERANCE_DB = 2.0


def dialog_categories(source):
    """The category list as the save dialog's source spells it."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"categories\[\]\s*=\s*\{([^}]*)\}", text)
    return tuple(re.findall(r'"([^"]*)"', match.group(1))) if match else ()


def run(tool, *args, timeout=900):
    result = subprocess.run([tool, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


# An audition of a few presets that takes longer than this has hung.
HANG = 120


def window_levels(wav, seconds=0.25):
    """RMS of consecutive windows over both channels."""
    values, scale = wav.values
    step = int(wav.rate * seconds) * wav.channels
    levels = []
    for start in range(0, len(values) - step + 1, step):
        chunk = values[start:start + step]
        levels.append(math.sqrt(sum(v * v for v in chunk) / len(chunk)) * scale)
    return levels


def case_factory(opts):
    if opts.dialog:
        check(dialog_categories(opts.dialog) == CATEGORIES,
              "the save dialog offers %s, the library expects %s" % (dialog_categories(opts.dialog), CATEGORIES))
    presets = sorted(f for f in os.listdir(opts.presets) if f.endswith(".vmpreset"))
    per_category = {c: 0 for c in CATEGORIES}
    for name in presets:
        category = name.split(".")[0]
        check(category in per_category, "%s: category %r is not one of %s" % (name, category, CATEGORIES))
        per_category[category] = per_category.get(category, 0) + 1
    for category, count in per_category.items():
        check(count >= 4, "%d presets in %s, at least 4 expected" % (count, category))

    out = os.path.join(opts.work, "wav")
    code, stdout, stderr = run(opts.tool, "--bits", "32", "--tail", "1.5", "--render-presets", opts.presets, out)
    check(code == 0, "exit code %d: %s" % (code, stderr.strip()))
    check(stderr == "", "messages on stderr: %r" % stderr)
    rows = []
    for name in presets:
        wav_path = os.path.join(out, name[:-len(".vmpreset")] + ".wav")
        if not check(os.path.isfile(wav_path), "%s: no WAV written" % name):
            continue
        wav = Wav(wav_path)
        check(wav.is_float and wav.channels == 2 and wav.rate == 48000, "%s: not 48 kHz stereo float" % name)
        check(wav.all_finite(), "%s: samples that are not finite" % name)
        peak = wav.peak()
        check(peak < 1.0, "%s: peak %.3f reaches full scale" % (name, peak))
        check(peak > 0.05, "%s: peak %.4f, hardly heard" % (name, peak))
        levels = window_levels(wav)
        check(levels[-1] < 0.5 * max(levels),
              "%s: the end of the tail (%.4f) is not below half the loudest level (%.4f)"
              % (name, levels[-1], max(levels)))
        rows.append((name, 20 * math.log10(max(whole_rms(wav), 1e-9)), 20 * math.log10(max(peak, 1e-9))))

    # One loudness for the whole library: stepping from preset to preset, no sound jumps out.
    if rows:
        ordered = sorted(r[1] for r in rows)
        middle = len(ordered) // 2
        median = ordered[middle] if len(ordered) % 2 else 0.5 * (ordered[middle - 1] + ordered[middle])
        for name, rms, peak in rows:
            print("%-36s RMS %6.1f dBFS  peak %6.1f dBFS  %+5.1f dB to the median" % (name, rms, peak, rms - median))
            check(abs(rms - median) <= LOUDNESS_TOLERANCE_DB,
                  "%s: RMS %.1f dBFS, %.1f dB from the library's median %.1f dBFS"
                  % (name, rms, rms - median, median))


def whole_rms(wav):
    values, scale = wav.values
    return math.sqrt(sum(v * v for v in values) / max(1, len(values))) * scale


def case_folder(opts):
    presets = os.path.join(opts.work, "in")
    os.makedirs(presets)
    good = os.path.join(presets, "Strings.Good.vmpreset")
    code, _, stderr = run(opts.tool, "-q", "--save-preset", good)
    check(code == 0, "--save-preset: exit %d, %r" % (code, stderr))
    shutil.copy(good, os.path.join(presets, "Lonely.vmpreset"))
    with open(os.path.join(presets, "Bass.Broken.vmpreset"), "w") as f:
        f.write("<not xml")

    out = os.path.join(opts.work, "out")
    code, stdout, stderr = run(opts.tool, "--render-presets", presets, out)
    check(code == 1, "a broken preset must give exit status 1, got %d" % code)
    check("Bass.Broken.vmpreset" in stderr, "the broken preset is not named: %r" % stderr)
    check(sorted(os.listdir(out)) == ["Lonely.wav", "Strings.Good.wav"],
          "written: %s" % sorted(os.listdir(out)))
    check(re.search(r"Strings\.Good\s+peak", stdout) is not None, "no level reported: %r" % stdout)
    check("wrote 2 files" in stdout, "summary: %r" % stdout)

    empty = os.path.join(opts.work, "empty")
    os.makedirs(empty)
    for args, needle in (([os.path.join(opts.work, "nothing"), out], "no such folder"),
                         ([empty, out], "holds no .vmpreset files"),
                         ([presets, os.path.join(presets, "Strings.Good.vmpreset")], "it is a file")):
        code, _, stderr = run(opts.tool, "--render-presets", *args)
        check(code == 1 and needle in stderr, "%s: exit %d, message %r" % (args, code, stderr.strip()))

    code, _, stderr = run(opts.tool, "--render-presets", presets)
    check(code == 2 and "output folder" in stderr, "a missing output folder: exit %d, %r" % (code, stderr.strip()))
    code, _, stderr = run(opts.tool, "--render-presets", presets, out, "song.mid")
    check(code == 2 and "takes no MIDI file" in stderr, "with a MIDI file: exit %d, %r" % (code, stderr.strip()))


def save_default_preset(tool, path):
    code, _, stderr = run(tool, "-q", "--save-preset", path)
    check(code == 0, "--save-preset: exit %d, %r" % (code, stderr))
    with open(path, "rb") as f:
        return f.read()


def case_names(opts):
    presets = os.path.join(opts.work, "in")
    os.makedirs(presets)
    good = save_default_preset(opts.tool, os.path.join(opts.work, "good.xml"))
    long_stem = "Pads." + "Long" * 60  # 245 bytes: the file name just fits, a temporary WAV beside it would not
    names = [long_stem, "Leads.A\x01", "Leads.A\x02", "Leads.A_", "Bass.back\\slash", "Bass.back-slash",
             "Plucks.Tab\tName", "", "preset"]
    for name in names:
        with open(os.path.join(presets, name + ".vmpreset"), "wb") as f:
            f.write(good)

    out = os.path.join(opts.work, "out")
    code, stdout, stderr = run(opts.tool, "--bits", "32", "--render-presets", presets, out, timeout=HANG)
    check(code == 0, "exit %d: %s" % (code, stderr.strip()))
    written = sorted(os.listdir(out))
    check(len(written) == len(names), "%d presets, %d WAV files: %s" % (len(names), len(written), written))
    check(len(set(w.lower() for w in written)) == len(written), "WAV names that differ only in case: %s" % written)
    for w in written:
        check(w.endswith(".wav") and len(w.encode()) <= 124, "%r: not a WAV name of at most 120 bytes" % w)
        check(not any(ord(c) < 32 or ord(c) == 127 or c in "\\:" for c in w), "%r: an unsafe character" % w)
    check("Leads.A_.wav" in written and "Leads.A_-2.wav" in written and "Leads.A_-3.wav" in written,
          "three presets named Leads.A_ once made safe: %s" % written)
    check("preset.wav" in written and "preset-2.wav" in written, "the nameless preset and 'preset': %s" % written)
    check("wrote %d files" % len(names) in stdout, "summary: %r" % stdout)
    # Each renamed preset is named in a warning, with at most 40 characters of its name.
    check(stderr.count("is written as") == 8 and stderr.count("\n") == 8, "warnings: %r" % stderr)
    check("Long" * 11 not in stderr, "a warning repeats more than 40 characters of a name: %r" % stderr)
    check(not any(ord(c) < 32 and c != "\n" for c in stderr), "control characters on stderr: %r" % stderr)


def case_refusals(opts):
    presets = os.path.join(opts.work, "in")
    os.makedirs(presets)
    good = save_default_preset(opts.tool, os.path.join(presets, "Plucks.Good.vmpreset"))
    with open(os.path.join(presets, "Strikes.Fine.vmpreset"), "wb") as f:
        f.write(good)
    refused = {
        "Bass.Broken.vmpreset": (b"<not xml", None),
        "Leads.Foreign.vmpreset": (b"<somethingElse><PARAM id='drivergain' value='20'/></somethingElse>",
                                   "not a Quorvane preset"),
        "Textures.Latin1.vmpreset": (good.replace(b'presetnotes="', b'presetnotes="caf\xe9 '), "UTF-8"),
        "Pads.Fifo.vmpreset": (None, "regular file"),
        "Bars.Loop.vmpreset": (b"<n><??>M", None),  # once made the parser loop for ever
        "Bass.Twice.vmpreset": (good.replace(b"<PARAM ", b'<PARAM id="drivergain" value="nan"/><PARAM ', 1), "twice"),
        "Pads.Huge.vmpreset": (None, "larger than"),
    }
    for name, (content, _) in refused.items():
        path = os.path.join(presets, name)
        if name == "Pads.Fifo.vmpreset":
            os.mkfifo(path)
        elif name == "Pads.Huge.vmpreset":
            with open(path, "wb") as f:
                f.truncate(1 << 30)  # sparse: takes no disk
        else:
            with open(path, "wb") as f:
                f.write(content)

    out = os.path.join(opts.work, "out")
    code, stdout, stderr = run(opts.tool, "--bits", "32", "--render-presets", presets, out, timeout=HANG)
    check(code == 1, "refused presets must give exit status 1, got %d" % code)
    check(sorted(os.listdir(out)) == ["Plucks.Good.wav", "Strikes.Fine.wav"], "written: %s" % sorted(os.listdir(out)))
    check("wrote 2 files" in stdout, "summary: %r" % stdout)
    lines = stderr.strip().split("\n")
    check(len(lines) == len(refused), "one line per refused preset: %r" % stderr)
    for name, (_, reason) in refused.items():
        line = [l for l in lines if "'%s'" % name in l]
        if check(len(line) == 1, "%s is not named once: %r" % (name, stderr)):
            check(line[0].startswith("quorvane-render: cannot render preset"), "%s: %r" % (name, line[0]))
            check("not a readable preset file" not in line[0], "%s: no reason given: %r" % (name, line[0]))
            if reason is not None:
                check(reason in line[0], "%s: the reason lacks %r: %r" % (name, reason, line[0]))


CASES = {"factory": case_factory, "folder": case_folder, "names": case_names, "refusals": case_refusals}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--tool", required=True)
    parser.add_argument("--presets", default="")
    parser.add_argument("--dialog", default="", help="the save dialog's source, for its category list")
    parser.add_argument("--work", required=True)
    opts = parser.parse_args()

    shutil.rmtree(opts.work, ignore_errors=True)
    os.makedirs(opts.work)
    CASES[opts.case](opts)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
