#!/usr/bin/env python3
"""Builds the factory preset library in presets/ from the table below, with the renderer.

Each preset starts from the default instrument (quorvane-render --save-preset), takes the
changes listed for it, and is written back through the renderer (--preset ... --save-preset),
so every file has the instrument's own XML layout. Then every preset plays a phrase of its
category (--render-presets) and the script prints the loudness table (RMS and peak of each
phrase) and checks the measurements: peak below full scale, a level that is heard, every
phrase within 2 dB RMS of the library's median, no runaway (the last part of the phrase's
tail quieter than the loudest part) and nothing that is not a finite number.

Standard library only:
    python3 tools/make_factory_presets.py --tool build/tools/quorvane-render [--out presets]
"""

import argparse
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Category, name, how to play it, changes to the default instrument.
# Properties (etype, polyon, ...) and parameters (PARAM ids) share one namespace here.
# "trim" (dB) sets the preset's output level: it scales the six output gains together
# after the other changes, so that the library plays at one loudness.
PRESETS = [
    # ---- Bars: the pitched bar (etype 4) and struck resonator bars ----
    ("Bars", "Glass Marimba",
     "Mallet runs in the middle octaves; velocity sets how hard the bar is struck. Notes ring for about a second.",
     {"etype": 4, "stringsustain": 4.0, "stringtone": 62.0, "stringpluckpos": 78.0,
      "bar0gain": 18, "bar1gain": 22, "bar2gain": 22, "bar3gain": 18, "bar4gain": 18,
      "bar0sustain": 3.0, "bar1sustain": 3.0, "bar2sustain": 3.0, "bar3sustain": 3.0, "bar4sustain": 3.0,
      "drivergain": 78, "trim": 1.7}),
    ("Bars", "Steel Celesta",
     "Bright and long. Play single lines above middle C; chords of up to seven notes ring together.",
     {"etype": 4, "stringsustain": 11.0, "stringtone": 80.0, "stringinharm": 20.0, "stringpluckpos": 60.0,
      "bar0tone": 80, "bar1tone": 80, "bar2tone": 80, "bar3tone": 80, "bar4tone": 80,
      "bar0sustain": 7, "bar1sustain": 7, "bar2sustain": 7, "bar3sustain": 7, "bar4sustain": 7,
      "bar0gain": 28, "bar1gain": 28, "bar2gain": 28, "bar3gain": 28, "bar4gain": 28,
      "drivergain": 80, "trim": 0.6}),
    ("Bars", "Wooden Xylo",
     "Short and dry: fast repeated notes and rolls. Hit hard for the knock of the wood.",
     {"etype": 4, "stringsustain": 1.8, "stringtone": 35.0, "stringpluckpos": 85.0,
      "bar0sustain": 1.5, "bar1sustain": 1.5, "bar2sustain": 1.5, "bar3sustain": 1.5, "bar4sustain": 1.5,
      "bar0tone": 30, "bar1tone": 30, "bar2tone": 30, "bar3tone": 30, "bar4tone": 30,
      "bar0gain": 25, "bar1gain": 25, "bar2gain": 25, "bar3gain": 25, "bar4gain": 25,
      "drivergain": 85, "eqmidgain": 4.0, "trim": 2.1}),
    ("Bars", "Tremolo Vibes",
     "Vibraphone-like bars through the gate for a slow tremolo. Hold chords and let them shimmer.",
     {"etype": 4, "stringsustain": 9.0, "stringtone": 55.0, "gdon": 1, "gdtype": 2,
      "gatelfo1": 4.5, "gatedepth": 60.0, "gatethreshold": 0.4,
      "bar0gain": 15, "bar1gain": 15, "bar2gain": 15, "bar3gain": 15, "bar4gain": 15,
      "drivergain": 75, "trim": 1.6}),

    # ---- Bass ----
    ("Bass", "Saw Drive Bass",
     "Sawtooth through the drive and a resonant low-pass with its envelope. Play staccato below C3; "
     "the mod wheel opens the filter.",
     {"etype": 1, "sawattack": 0.0, "sawdecay": 0.0, "sawrelease": 0.08, "sawtone": 80.0, "sawporta": 5.0,
      "drive": 45.0, "vcfon": 1, "cutoffenvon": 1, "cutoff": 900.0, "resonance": 55.0,
      "filterattack": 0.0, "filterdecay": 0.4, "filtersustain": 0.3, "filterrelease": 0.1,
      "filtmodwheelon": 1,
      "bar0gain": 8, "bar1gain": 8, "bar2gain": 8, "bar3gain": 8, "bar4gain": 8, "drivergain": 88, "trim": -2.7}),
    ("Bass", "Plucked Sub",
     "A round plucked string an octave down in feel. Short notes stay tight; held notes sustain for two seconds.",
     {"etype": 2, "stringsustain": 5.0, "stringtone": 25.0, "stringpluckpos": 40.0,
      "bar0gain": 10, "bar1gain": 10, "bar2gain": 10, "bar3gain": 10, "bar4gain": 10,
      "drivergain": 80, "eqlowgain": 3.0, "trim": -4.6}),
    ("Bass", "Bowed Low Strings",
     "A bowed string with a slow swell. Hold long notes below C3; push the pitch bend to bow harder, the mod wheel moves the bow.",
     {"etype": 3, "stringsustain": 8.0, "stringtone": 40.0, "stringchorus": 20.0,
      "bar0gain": 12, "bar1gain": 12, "bar2gain": 12, "bar3gain": 12, "bar4gain": 12,
      "drivergain": 70, "trim": -7.8}),
    ("Bass", "Rubber Wah Bass",
     "Mono sawtooth with glide and the wah filter. Slide between overlapping notes.",
     {"etype": 1, "sawattack": 0.0, "sawrelease": 0.1, "sawtone": 60.0, "sawporta": 35.0,
      "vcfon": 1, "wahon": 1, "cutoff": 700.0, "resonance": 70.0,
      "bar0gain": 6, "bar1gain": 6, "bar2gain": 6, "bar3gain": 6, "bar4gain": 6, "drivergain": 90, "trim": 0.4}),

    # ---- Leads ----
    ("Leads", "Saw Through Drive",
     "Sawtooth, diode drive and a bright low-pass. Play legato melodies; the mod wheel opens the filter.",
     {"etype": 1, "sawattack": 0.01, "sawrelease": 0.15, "sawtone": 90.0, "sawporta": 12.0,
      "drive": 60.0, "vcfon": 1, "cutoff": 2500.0, "resonance": 40.0, "filtmodwheelon": 1,
      "bar0gain": 10, "bar1gain": 10, "bar2gain": 10, "bar3gain": 10, "bar4gain": 10, "drivergain": 88, "trim": -4.6}),
    ("Leads", "Bowed Glass",
     "A bowed string ringing glassy bars. Hold notes and let the bars bloom behind them.",
     {"etype": 3, "stringsustain": 10.0, "stringtone": 70.0, "stringinharm": 10.0,
      "bar0tone": 85, "bar1tone": 85, "bar2tone": 85, "bar3tone": 85, "bar4tone": 85,
      "bar0sustain": 8, "bar1sustain": 8, "bar2sustain": 8, "bar3sustain": 8, "bar4sustain": 8,
      "bar0gain": 35, "bar1gain": 35, "bar2gain": 35, "bar3gain": 35, "bar4gain": 35,
      "drivergain": 80, "trim": 1.0}),
    ("Leads", "Glide Lead",
     "A soft sawtooth with a long portamento. Overlap notes to glide; release for a short tail.",
     {"etype": 1, "sawattack": 0.05, "sawrelease": 0.3, "sawtone": 55.0, "sawporta": 60.0,
      "vcfon": 1, "cutoff": 1800.0, "resonance": 30.0,
      "bar0gain": 12, "bar1gain": 12, "bar2gain": 12, "bar3gain": 12, "bar4gain": 12, "drivergain": 92, "trim": -1.9}),
    ("Leads", "Echo Lead",
     "A plucked lead through the tempo delay (eighth-note echoes at 110 bpm). Leave space between phrases.",
     {"etype": 2, "stringsustain": 7.0, "stringtone": 65.0, "stringpluckpos": 80.0,
      "gdon": 1, "gdtype": 1, "delaybpm": 110.0, "delaynote": 2, "delayfeedback": 45.0, "delaylevel": 55.0,
      "bar0gain": 12, "bar1gain": 12, "bar2gain": 12, "bar3gain": 12, "bar4gain": 12, "drivergain": 70, "trim": -4.1}),

    # ---- Pads ----
    ("Pads", "Slow Saw Pad",
     "Polyphonic sawtooth with a slow attack and release through a gentle filter. Hold chords.",
     {"etype": 1, "polyon": 1, "sawattack": 0.8, "sawdecay": 0.0, "sawrelease": 1.5, "sawtone": 40.0,
      "vcfon": 1, "cutoff": 1500.0, "resonance": 20.0,
      "bar0gain": 15, "bar1gain": 15, "bar2gain": 15, "bar3gain": 15, "bar4gain": 15, "drivergain": 75, "trim": -1.8}),
    ("Pads", "Bowed Choir",
     "Seven bowed strings with chorus. Hold chords of up to seven notes; the pitch bend sets how hard they are bowed.",
     {"etype": 3, "stringsustain": 12.0, "stringtone": 45.0, "stringchorus": 60.0,
      "bar0gain": 15, "bar1gain": 15, "bar2gain": 15, "bar3gain": 15, "bar4gain": 15, "drivergain": 55, "trim": -5.5}),
    ("Pads", "Ringing Bars Pad",
     "Soft sawtooth chords that set the five bars ringing for seconds. Change chords slowly.",
     {"etype": 1, "polyon": 1, "sawattack": 0.4, "sawrelease": 1.0, "sawtone": 30.0,
      "bar0sustain": 12, "bar1sustain": 12, "bar2sustain": 12, "bar3sustain": 12, "bar4sustain": 12,
      "bar0gain": 30, "bar1gain": 30, "bar2gain": 30, "bar3gain": 30, "bar4gain": 30, "drivergain": 35, "trim": -2.1}),
    ("Pads", "Delay Haze",
     "Polyphonic sawtooth into the delay (triplet echoes at 90 bpm). Sparse chords; the echoes fill the gaps.",
     {"etype": 1, "polyon": 1, "sawattack": 0.3, "sawrelease": 0.8, "sawtone": 35.0,
      "vcfon": 1, "cutoff": 1200.0, "resonance": 25.0,
      "gdon": 1, "gdtype": 1, "delaybpm": 90.0, "delaynote": 3, "delayfeedback": 60.0, "delaylevel": 60.0,
      "bar0gain": 12, "bar1gain": 12, "bar2gain": 12, "bar3gain": 12, "bar4gain": 12, "drivergain": 75, "trim": -1.5}),

    # ---- Strings: plucked strings ----
    ("Strings", "Nylon Pluck",
     "A warm plucked string. Arpeggios and picked chords; the mod wheel moves the plucking point.",
     {"etype": 2, "stringsustain": 6.0, "stringtone": 45.0, "stringpluckpos": 70.0,
      "bar0gain": 12, "bar1gain": 12, "bar2gain": 12, "bar3gain": 12, "bar4gain": 12, "drivergain": 75, "trim": -3.4}),
    ("Strings", "Bright Harp",
     "Long, bright plucks plucked near the end of the string. Let arpeggios ring over each other.",
     {"etype": 2, "stringsustain": 11.0, "stringtone": 75.0, "stringpluckpos": 90.0,
      "bar0gain": 14, "bar1gain": 14, "bar2gain": 14, "bar3gain": 14, "bar4gain": 14, "drivergain": 70, "trim": -4.7}),
    ("Strings", "Muted Wood",
     "Short, dull plucks with a wooden body. Fast rhythmic patterns.",
     {"etype": 2, "stringsustain": 1.5, "stringtone": 20.0, "stringpluckpos": 30.0,
      "bar0tone": 25, "bar1tone": 25, "bar2tone": 25, "bar3tone": 25, "bar4tone": 25,
      "bar0sustain": 2, "bar1sustain": 2, "bar2sustain": 2, "bar3sustain": 2, "bar4sustain": 2,
      "bar0gain": 22, "bar1gain": 22, "bar2gain": 22, "bar3gain": 22, "bar4gain": 22, "drivergain": 80, "trim": 3.7}),
    ("Strings", "Metal Zither",
     "An inharmonic, slightly detuned plucked string with a metallic ring. Single notes and fifths.",
     {"etype": 2, "stringsustain": 9.0, "stringtone": 70.0, "stringinharm": 45.0, "stringchorus": 30.0,
      "stringpluckpos": 85.0,
      "bar0gain": 16, "bar1gain": 16, "bar2gain": 16, "bar3gain": 16, "bar4gain": 16, "drivergain": 68, "trim": -5.2}),

    # ---- Strikes: the thirty strikers on keys 36 to 65 ----
    ("Strikes", "Metal Kit",
     "Keys C2 to F4 each strike the bars at their own place. Play rhythms with short notes; "
     "held keys repeat.",
     {"etype": 5, "strikerate": 4.0,
      "bar0tone": 80, "bar1tone": 80, "bar2tone": 80, "bar3tone": 80, "bar4tone": 80,
      "bar0sustain": 3, "bar1sustain": 3, "bar2sustain": 3, "bar3sustain": 3, "bar4sustain": 3,
      "bar0gain": 30, "bar1gain": 30, "bar2gain": 30, "bar3gain": 30, "bar4gain": 30, "drivergain": 40, "trim": -1.1}),
    ("Strikes", "Wood Blocks",
     "Dull, short knocks from keys C2 to F4. Fast patterns; hit harder for more body.",
     {"etype": 5, "strikerate": 4.0,
      "bar0tone": 20, "bar1tone": 20, "bar2tone": 20, "bar3tone": 20, "bar4tone": 20,
      "bar0sustain": 1.2, "bar1sustain": 1.2, "bar2sustain": 1.2, "bar3sustain": 1.2, "bar4sustain": 1.2,
      "bar0gain": 35, "bar1gain": 35, "bar2gain": 35, "bar3gain": 35, "bar4gain": 35, "drivergain": 50, "trim": 0.5}),
    ("Strikes", "Gong Bars",
     "Low, long-ringing struck bars with stiff springs. Single hits on C2 to F4, then let them ring.",
     {"etype": 5, "strikerate": 1.0, "stiffness": 1.3, "nonlinear": 1.5,
      "bar0sustain": 10, "bar1sustain": 10, "bar2sustain": 10, "bar3sustain": 10, "bar4sustain": 10,
      "bar0gain": 25, "bar1gain": 25, "bar2gain": 25, "bar3gain": 25, "bar4gain": 25, "drivergain": 30, "trim": -2.6}),
    ("Strikes", "Mallet Roll",
     "Held keys roll fast on the bars (the strike rate is high). Hold a key for a roll, tap it for a hit.",
     {"etype": 5, "strikerate": 18.0,
      "bar0sustain": 4, "bar1sustain": 4, "bar2sustain": 4, "bar3sustain": 4, "bar4sustain": 4,
      "bar0gain": 22, "bar1gain": 22, "bar2gain": 22, "bar3gain": 22, "bar4gain": 22, "drivergain": 35, "trim": -0.8}),

    # ---- Soundscapes: drones and moving sounds ----
    ("Soundscapes", "Spring Cloud",
     "A bowed drone into loose, strongly nonlinear springs. Hold one low note and move the bow with the mod wheel.",
     {"etype": 3, "stringsustain": 12.0, "stringtone": 35.0, "nonlinear": 1.8, "stiffness": 0.5,
      "inputmov": 30.0,
      "bar0sustain": 10, "bar1sustain": 10, "bar2sustain": 10, "bar3sustain": 10, "bar4sustain": 10,
      "bar0gain": 16, "bar1gain": 16, "bar2gain": 16, "bar3gain": 16, "bar4gain": 16, "drivergain": 25, "trim": 1.4}),
    ("Soundscapes", "Glass Drone",
     "Sawtooth drone into long, bright bars. Hold fifths low on the keyboard for minutes.",
     {"etype": 1, "polyon": 1, "sawattack": 1.0, "sawrelease": 1.2, "sawtone": 20.0,
      "bar0tone": 85, "bar1tone": 85, "bar2tone": 85, "bar3tone": 85, "bar4tone": 85,
      "bar0sustain": 8, "bar1sustain": 8, "bar2sustain": 8, "bar3sustain": 8, "bar4sustain": 8,
      "bar0gain": 30, "bar1gain": 30, "bar2gain": 30, "bar3gain": 30, "bar4gain": 30, "drivergain": 20, "trim": -0.8}),
    ("Soundscapes", "Gated Strings",
     "Bowed strings chopped by two added gate LFOs. Hold chords; the rhythm drifts against itself.",
     {"etype": 3, "stringsustain": 10.0, "stringtone": 50.0, "gdon": 1, "gdtype": 2,
      "gatelfo1": 5.0, "lfo2on": 1, "gatelfo2": 1.3, "addlfos": 1, "gatedepth": 90.0,
      "bar0gain": 15, "bar1gain": 15, "bar2gain": 15, "bar3gain": 15, "bar4gain": 15, "drivergain": 60, "trim": -2.7}),
    ("Soundscapes", "Moving Metal",
     "Strikers on a moving input point of the resonator. Hold several keys; the colour keeps changing.",
     {"etype": 5, "strikerate": 9.0, "inputmov": 60.0, "stringinharm": 0.0,
      "bar0tone": 75, "bar1tone": 75, "bar2tone": 75, "bar3tone": 75, "bar4tone": 75,
      "bar0sustain": 6, "bar1sustain": 6, "bar2sustain": 6, "bar3sustain": 6, "bar4sustain": 6,
      "bar0gain": 22, "bar1gain": 22, "bar2gain": 22, "bar3gain": 22, "bar4gain": 22, "drivergain": 25, "trim": -1.9}),
]

# The categories the instrument's save dialog offers, in its order: a user saves a sound
# beside the factory ones of its kind.
CATEGORIES = ["Bars", "Bass", "Leads", "Pads", "Strikes", "Strings", "Soundscapes"]

# The six output gains: the direct exciter signal and the five bar pickups. The resonator
# is driven by the exciter whatever they are set to, so scaling all six together changes
# the level of a sound and nothing else (each is squared on its way to the output: a
# factor k on the gains is 40 log10 k dB).
OUTPUT_GAINS = ["drivergain", "bar0gain", "bar1gain", "bar2gain", "bar3gain", "bar4gain"]

# Every preset's audition phrase lies within this many dB (RMS) of the library's median.
LOUDNESS_TOLERANCE_DB = 2.0


def file_name(category, name):
    return f"{category}.{name}.vmpreset"


def apply_changes(default_xml, notes, changes):
    root = ET.fromstring(default_xml)
    params = {p.get("id"): p for p in root.findall("PARAM")}
    changes = dict(changes)
    trim = float(changes.pop("trim", 0.0))
    for key, value in changes.items():
        if key in params:
            params[key].set("value", repr(float(value)) if not isinstance(value, int) else str(value))
        elif key in root.attrib:
            root.set(key, str(value))
        else:
            raise SystemExit(f"unknown parameter or property '{key}'")
    if trim != 0.0:
        factor = 10 ** (trim / 40.0)
        for key in OUTPUT_GAINS:
            value = round(float(params[key].get("value")) * factor, 2)
            if value > 100.0:
                raise SystemExit(f"trim {trim} dB takes {key} to {value}, above its range")
            params[key].set("value", repr(value))
    root.set("presetnotes", notes)
    root.set("currentpreset", "0")
    root.set("mpemode", "0")
    return ET.tostring(root, encoding="unicode")


def run(tool, *args):
    result = subprocess.run([tool, "-q", *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{tool} {' '.join(args)} failed:\n{result.stderr}")
    return result


def read_float_wav(path):
    """Samples of a 32-bit float stereo WAV written by the renderer."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 12
    samples = None
    while pos + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, pos)
        if chunk == b"data":
            count = size // 4
            samples = struct.unpack_from(f"<{count}f", data, pos + 8)
            break
        pos += 8 + size + (size & 1)
    if samples is None:
        raise SystemExit(f"{path}: no data chunk")
    return samples


def measure(path, rate=48000):
    s = read_float_wav(path)
    frames = len(s) // 2
    peak = max((abs(v) for v in s if math.isfinite(v)), default=0.0)
    finite = all(math.isfinite(v) for v in s)
    rms = math.sqrt(sum(v * v for v in s) / max(1, len(s)))
    # Loudest and last quarter-second windows: the tail must die away, not grow.
    win = rate // 4
    levels = []
    for start in range(0, frames - win + 1, win):
        chunk = s[2 * start: 2 * (start + win)]
        levels.append(math.sqrt(sum(v * v for v in chunk) / len(chunk)))
    return peak, rms, finite, max(levels), levels[-1]


def db(x):
    return 20 * math.log10(x) if x > 0 else -999.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "presets"))
    parser.add_argument("--only", help="regular expression: write only matching names (all are measured)")
    parser.add_argument("--no-write", action="store_true", help="measure the presets in --out only")
    args = parser.parse_args()

    counts = {c: 0 for c in CATEGORIES}
    for category, _, _, _ in PRESETS:
        counts[category] += 1
    if min(counts.values()) < 4:
        raise SystemExit(f"every category needs four presets: {counts}")

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        if not args.no_write:
            default_path = os.path.join(work, "default.xml")
            run(args.tool, "--save-preset", default_path)
            with open(default_path, encoding="utf-8") as f:
                default_xml = f.read()
            for category, name, notes, changes in PRESETS:
                if args.only and not re.search(args.only, name):
                    continue
                draft = os.path.join(work, "draft.xml")
                with open(draft, "w", encoding="utf-8") as f:
                    f.write('<?xml version="1.0" encoding="UTF-8"?>\n' + apply_changes(default_xml, notes, changes))
                run(args.tool, "--preset", draft, "--save-preset", os.path.join(out, file_name(category, name)))

        wavs = os.path.join(work, "wav")
        subprocess.run([args.tool, "-q", "--bits", "32", "--tail", "1.5", "--render-presets", out, wavs], check=True)
        # Every preset is measured, also with --only: the median is the whole library's.
        rows = []
        for category, name, _, _ in PRESETS:
            peak, rms, finite, loudest, last = measure(os.path.join(wavs, f"{category}.{name}.wav"))
            problems = []
            if not finite:
                problems.append("not finite")
            if peak >= 1.0:
                problems.append("full scale")
            if peak < 0.05:
                problems.append("too quiet")
            if last > 0.5 * loudest:
                problems.append("does not decay")
            rows.append((category, name, db(rms), db(peak), db(last) - db(loudest), problems))

    # The loudness table: each audition phrase's RMS against the library's median.
    levels = sorted(r[2] for r in rows)
    middle = len(levels) // 2
    median = levels[middle] if len(levels) % 2 else 0.5 * (levels[middle - 1] + levels[middle])
    failures = 0
    print(f"{'preset':24s} {'category':12s} {'RMS dBFS':>9s} {'peak dBFS':>10s} {'to median':>10s} {'tail dB':>8s}")
    for category, name, rms, peak, tail, problems in rows:
        if abs(rms - median) > LOUDNESS_TOLERANCE_DB:
            problems.append(f"more than {LOUDNESS_TOLERANCE_DB:g} dB from the median "
                            f"(trim {median - rms:+.1f} dB)")
        failures += bool(problems)
        print(f"{name:24s} {category:12s} {rms:9.1f} {peak:10.1f} {rms - median:+10.1f} {tail:8.1f}  {' '.join(problems)}")
    print(f"median RMS {median:.1f} dBFS; RMS from {levels[0]:.1f} to {levels[-1]:.1f} dBFS; "
          f"loudest peak {max(r[3] for r in rows):.1f} dBFS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
