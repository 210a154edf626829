#!/usr/bin/env python3
"""Tests of quorvane-render, run by CTest: one case per invocation.

    render_test.py CASE --tool PATH --demo PATH --work DIR [--rate HZ] [--bits N]

Each case works in its own folder (emptied first) so that it can check that a failed
render leaves nothing behind. Standard library only; WAV files are parsed by hand so
that 24-bit and floating-point files are read the same way as 16-bit ones.
"""

import argparse
import array
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

DEMO_LENGTH = 8.0   # seconds of the demo rendered per rate: the intro and the first chords
TAIL = 0.5
RATES = (44100, 48000, 88200, 96000)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


# ---------------------------------------------------------------------------
# WAV reading

class Wav:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise ValueError("%s: not a RIFF WAVE file" % path)
        fmt = None
        samples = None
        pos = 12
        while pos + 8 <= len(data):
            chunk_id = data[pos:pos + 4]
            size = struct.unpack_from("<I", data, pos + 4)[0]
            body = data[pos + 8:pos + 8 + size]
            if chunk_id == b"fmt ":
                fmt = body
            elif chunk_id == b"data":
                samples = body
            pos += 8 + size + (size & 1)
        if fmt is None or samples is None:
            raise ValueError("%s: no fmt or data chunk" % path)

        tag, self.channels, self.rate, _, self.block_align, self.bits = struct.unpack_from("<HHIIHH", fmt, 0)
        if tag == 0xFFFE:  # extensible: the sub-format GUID starts with the real tag
            tag = struct.unpack_from("<H", fmt, 24)[0]
        self.tag = tag
        self.is_float = tag == 3
        self.frames = len(samples) // self.block_align
        self.values = self._decode(samples)

    def _decode(self, raw):
        if self.tag == 1 and self.bits == 16:
            values = array.array("h")
            values.frombytes(raw[:len(raw) - len(raw) % 2])
            scale = 1.0 / 32768.0
        elif self.tag == 1 and self.bits == 24:
            count = len(raw) // 3
            padded = bytearray(4 * count)  # each sample shifted into the top of 32 bits
            padded[1::4] = raw[0:3 * count:3]
            padded[2::4] = raw[1:3 * count:3]
            padded[3::4] = raw[2:3 * count:3]
            values = array.array("i")
            values.frombytes(bytes(padded))
            scale = 1.0 / 2147483648.0
        elif self.tag == 3 and self.bits == 32:
            values = array.array("f")
            values.frombytes(raw[:len(raw) - len(raw) % 4])
            scale = 1.0
        else:
            raise ValueError("unexpected WAV format: tag %d, %d bits" % (self.tag, self.bits))
        if sys.byteorder != "little":
            values.byteswap()
        return values, scale

    def peak(self):
        values, scale = self.values
        if not values:
            return 0.0
        return max(abs(max(values)), abs(min(values))) * scale

    def all_finite(self):
        values, _ = self.values
        if not self.is_float:
            return True
        return all(math.isfinite(v) for v in values)

    def first_sound(self, threshold):
        """Time in seconds of the first sample above the threshold, or None."""
        values, scale = self.values
        limit = threshold / scale
        for i, v in enumerate(values):
            if abs(v) > limit:
                return (i // self.channels) / self.rate
        return None


# ---------------------------------------------------------------------------
# Helpers

# A render of a hostile input that takes longer than this has hung (a fair one takes seconds).
HANG = 60


def run(args, tool, timeout=600):
    result = subprocess.run([tool] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr




def files_in(folder):
    return sorted(os.listdir(folder))


def var_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi(path, tracks, ppq=480):
    """tracks: lists of (delta ticks, event bytes); an end-of-track is appended."""
    chunks = []
    for events in tracks:
        body = b"".join(var_length(d) + e for d, e in events) + b"\x00\xff\x2f\x00"
        chunks.append(b"MTrk" + struct.pack(">I", len(body)) + body)
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ppq) + b"".join(chunks))


def expect_refusal(opts, args, needles, what):
    """The tool must fail with a message holding every needle, and leave no file behind."""
    before = files_in(opts.work)
    code, out, err = run(args, opts.tool, HANG)
    check(code != 0, "%s: exit code %d, expected a failure" % (what, code))
    for needle in needles:
        check(needle.lower() in err.lower(), "%s: message %r lacks %r" % (what, err.strip(), needle))
    check(err.startswith("quorvane-render: "), "%s: message %r is not prefixed by the tool name" % (what, err))
    check(files_in(opts.work) == before,
          "%s: files changed in the work folder: %s -> %s" % (what, before, files_in(opts.work)))
    return err


STATE_TAG = "APVTSQuorvanepluginin"


def state_blob(xml_text):
    """A saved state as the plug-in hands it to a host: magic, length, XML text, NUL."""
    text = xml_text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\x00"


# ---------------------------------------------------------------------------
# Cases

def case_demo(opts):
    """The demo renders at the given rate: right length and format, finite and not silent."""
    out = os.path.join(opts.work, "demo.wav")
    started = time.time()
    code, stdout, err = run([opts.demo, "--rate", str(opts.rate), "--length", str(DEMO_LENGTH),
                             "--tail", str(TAIL), "-o", out], opts.tool)
    if not check(code == 0, "render failed (%d): %s" % (code, err)):
        return
    print(stdout.strip())
    print("rendered in %.1f s" % (time.time() - started))
    wav = Wav(out)
    check(wav.rate == opts.rate, "rate %d, expected %d" % (wav.rate, opts.rate))
    check(wav.channels == 2, "%d channels, expected 2" % wav.channels)
    check(wav.tag == 1 and wav.bits == 24, "format tag %d, %d bits; expected 24-bit PCM" % (wav.tag, wav.bits))
    expected = math.ceil(DEMO_LENGTH * opts.rate)
    check(wav.frames == expected, "%d frames, expected %d" % (wav.frames, expected))
    check(wav.all_finite(), "samples that are not finite")
    peak = wav.peak()
    check(peak > 1e-3, "silent output (peak %g)" % peak)
    check(peak <= 1.0, "peak %g above full scale" % peak)
    check("peak" in stdout and "RMS" in stdout and "real-time factor" in stdout,
          "summary lacks peak, RMS or real-time factor: %r" % stdout)
    check(re.search(r"engine +(x86-64 \(SSE2\)|AVX2\+FMA|AVX-512) instructions", stdout),
          "summary does not name the instruction set: %r" % stdout)
    check(files_in(opts.work) == ["demo.wav"], "stray files: %s" % files_in(opts.work))


def case_bits(opts):
    """--bits 16 / 24 / 32 write 16-bit PCM, 24-bit PCM and 32-bit float WAV files."""
    out = os.path.join(opts.work, "bits.wav")
    code, _, err = run([opts.demo, "--bits", str(opts.bits), "--rate", "44100", "--length", "6.5",
                        "-q", "-o", out], opts.tool)
    if not check(code == 0, "render failed (%d): %s" % (code, err)):
        return
    wav = Wav(out)
    expected_tag = 3 if opts.bits == 32 else 1
    check(wav.tag == expected_tag, "format tag %d, expected %d" % (wav.tag, expected_tag))
    check(wav.bits == opts.bits, "%d bits, expected %d" % (wav.bits, opts.bits))
    check(wav.block_align == 2 * opts.bits // 8, "block align %d" % wav.block_align)
    check(wav.rate == 44100 and wav.channels == 2, "rate %d, %d channels" % (wav.rate, wav.channels))
    check(wav.frames == math.ceil(6.5 * 44100), "%d frames" % wav.frames)
    check(wav.all_finite(), "samples that are not finite")
    check(wav.peak() > 1e-3, "silent output (peak %g)" % wav.peak())


def case_refuse_rate(opts):
    """An unsupported rate is refused with the list of supported ones."""
    out = os.path.join(opts.work, "out.wav")
    err = expect_refusal(opts, [opts.demo, "--rate", "32000", "-o", out],
                         ["32000", "44100, 48000, 88200 or 96000"], "--rate 32000")
    check(err.count("\n") == 1, "more than one line: %r" % err)


def case_missing_input(opts):
    """A missing input file is named in a clear message."""
    out = os.path.join(opts.work, "out.wav")
    expect_refusal(opts, [os.path.join(opts.work, "no-such-song.mid"), "-o", out],
                   ["cannot read MIDI file", "no-such-song.mid", "no such file"], "missing input")
    expect_refusal(opts, [opts.work, "-o", out], ["cannot read MIDI file", "folder"], "folder as input")
    expect_refusal(opts, ["-o", out], ["no MIDI file given"], "no input")


def case_broken_input(opts):
    """Files that are not standard MIDI files are refused, and so is one without events."""
    out = os.path.join(opts.work, "out.wav")
    inputs = os.path.join(opts.work, "inputs")
    os.mkdir(inputs)
    garbage = os.path.join(inputs, "garbage.mid")
    with open(garbage, "wb") as f:
        f.write(b"this is not a MIDI file at all\n" * 4)
    expect_refusal(opts, [garbage, "-o", out], ["cannot read MIDI file", "garbage.mid", "standard MIDI"],
                   "garbage input")
    empty = os.path.join(inputs, "empty.mid")
    open(empty, "wb").close()
    expect_refusal(opts, [empty, "-o", out], ["cannot read MIDI file", "empty"], "empty input")
    silent = os.path.join(inputs, "no-events.mid")
    write_midi(silent, [[(0, b"\xff\x51\x03\x07\xa1\x20")]])
    expect_refusal(opts, [silent, "-o", out], ["cannot read MIDI file", "no notes"], "input without events")


def case_no_partial_output(opts):
    """Failures leave no output or temporary file, and an existing output stays as it was."""
    out = os.path.join(opts.work, "song.wav")
    with open(out, "wb") as f:
        f.write(b"an earlier render")

    bad_preset = os.path.join(opts.work, "bad-preset.xml")
    with open(bad_preset, "w") as f:
        f.write("<somethingElse><PARAM id='drivergain' value='20'/></somethingElse>")
    expect_refusal(opts, [opts.demo, "--preset", bad_preset, "-o", out],
                   ["cannot load preset", "not a Quorvane preset"], "foreign preset")
    with open(bad_preset, "w") as f:
        f.write("this is not XML at all")
    expect_refusal(opts, [opts.demo, "--preset", bad_preset, "-o", out],
                   ["cannot load preset", "not valid XML"], "broken preset")
    bad_state = os.path.join(opts.work, "bad.state")
    with open(bad_state, "wb") as f:
        f.write(b"\x00\x01\x02 not a state")
    expect_refusal(opts, [opts.demo, "--state", bad_state, "-o", out],
                   ["cannot load saved state"], "broken state")
    expect_refusal(opts, [opts.demo, "-o", os.path.join(opts.work, "no-folder", "x.wav")],
                   ["cannot write", "does not exist"], "missing output folder")
    with open(out, "rb") as f:
        check(f.read() == b"an earlier render", "the earlier output file was changed")

    # An interrupted render removes its temporary file.
    fresh = os.path.join(opts.work, "interrupted.wav")
    before = files_in(opts.work)
    process = subprocess.Popen([opts.tool, opts.demo, "--rate", "96000", "--block", "16", "--tail", "30",
                                "-q", "-o", fresh], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.time() + 30
    temp_seen = False
    while time.time() < deadline and process.poll() is None:
        if len(files_in(opts.work)) > len(before):
            temp_seen = True
            time.sleep(0.3)
            break
        time.sleep(0.02)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    process.communicate(timeout=60)
    check(temp_seen, "no temporary file appeared while rendering")
    check(process.returncode != 0, "the interrupted render exited with 0")
    check(files_in(opts.work) == before, "files left after an interrupted render: %s" % files_in(opts.work))


def case_bad_options(opts):
    """Nonsense options are refused, each with its own message."""
    out = os.path.join(opts.work, "out.wav")
    cases = [
        (["--frobnicate"], ["unknown option"]),
        (["--bits", "12"], ["--bits", "16, 24 or 32"]),
        (["--block", "0"], ["block size"]),
        (["--block", "9000"], ["block size"]),
        (["--tail", "-1"], ["tail"]),
        (["--length", "0"], ["length"]),
        (["--tempo", "fast"], ["tempo"]),
        (["--rate"], ["needs a value"]),
        (["--preset", "a.xml", "--state", "b.state"], ["cannot be used together"]),
    ]
    for extra, needles in cases:
        expect_refusal(opts, [opts.demo, "-o", out] + extra, needles, " ".join(extra))
    code, stdout, _ = run(["--help"], opts.tool)
    check(code == 0 and "Usage: quorvane-render" in stdout and "--length" in stdout, "--help: %d %r" % (code, stdout))


def case_preset_and_state(opts):
    """The default instrument saved as a preset renders the same as no preset; a changed
    preset changes the sound; the same settings as a saved state give the same file."""
    import xml.etree.ElementTree as ElementTree

    default_preset = os.path.join(opts.work, "default.xml")
    code, stdout, err = run(["--save-preset", default_preset], opts.tool)
    if not check(code == 0 and os.path.isfile(default_preset), "--save-preset failed (%d): %s" % (code, err)):
        return
    check(files_in(opts.work) == ["default.xml"], "stray files: %s" % files_in(opts.work))

    tree = ElementTree.parse(default_preset)
    root = tree.getroot()
    check(root.tag == STATE_TAG, "the saved preset's root is <%s>" % root.tag)
    params = [p for p in root.iter("PARAM") if p.get("id") == "drivergain"]
    if not check(len(params) == 1, "the saved preset has no drivergain parameter"):
        return
    params[0].set("value", "15")
    quiet_preset = os.path.join(opts.work, "quiet.xml")
    tree.write(quiet_preset, encoding="UTF-8", xml_declaration=True)
    with open(quiet_preset, encoding="utf-8") as f:
        quiet_state = os.path.join(opts.work, "quiet.state")
        with open(quiet_state, "wb") as g:
            g.write(state_blob(f.read()))

    # Round trip: the preset written from the quiet state matches the quiet preset.
    resaved = os.path.join(opts.work, "resaved.xml")
    code, _, err = run(["--state", quiet_state, "--save-preset", resaved, "-q"], opts.tool)
    if check(code == 0, "--state with --save-preset failed (%d): %s" % (code, err)):
        value = [p.get("value") for p in ElementTree.parse(resaved).getroot().iter("PARAM")
                 if p.get("id") == "drivergain"]
        check(value and float(value[0]) == 15.0, "the state did not set drivergain: %s" % value)

    renders = {}
    common = [opts.demo, "--rate", "44100", "--length", "7", "-q", "--bits", "32"]
    for name, extra in (("plain", []), ("default", ["--preset", default_preset]),
                        ("preset", ["--preset", quiet_preset]), ("state", ["--state", quiet_state])):
        target = os.path.join(opts.work, name + ".wav")
        code, _, err = run(common + extra + ["-o", target], opts.tool)
        check(code == 0, "render %s failed (%d): %s" % (name, code, err))
        renders[name] = target
    if failures:
        return

    def content(name):
        with open(renders[name], "rb") as f:
            return f.read()

    check(content("plain") == content("default"), "the saved default preset does not render as the default")
    check(content("plain") != content("preset"), "the changed preset did not change the output")
    check(Wav(renders["preset"]).peak() > 1e-3, "the changed preset renders silence")
    check(content("preset") == content("state"), "preset and saved state renders differ")


def case_tempo_map(opts):
    """Ticks become seconds through the tempo map, across tracks: a note after a tempo change
    sounds on time. 120 bpm for two beats (1 s), then 60 bpm: beat 4 falls at 2 s."""
    song = os.path.join(opts.work, "tempo.mid")
    conductor = [(0, b"\xff\x51\x03\x07\xa1\x20"), (960, b"\xff\x51\x03\x0f\x42\x40")]
    notes = [(1440, b"\x90\x45\x64"), (480, b"\x80\x45\x40")]
    write_midi(song, [conductor, notes])
    out = os.path.join(opts.work, "tempo.wav")
    for block in (64, 512):
        code, stdout, err = run([song, "--rate", "48000", "--block", str(block), "--tail", "1", "-o", out],
                                opts.tool)
        if not check(code == 0, "render failed (%d): %s" % (code, err)):
            return
        check("tempo 120.0 bpm" in stdout, "the play head tempo is not the file's first tempo: %r" % stdout)
        wav = Wav(out)
        onset = wav.first_sound(1e-4)
        check(onset is not None, "no sound at all")
        if onset is not None:
            # The instrument starts the events of a block with the block; allow that and the attack.
            check(2.0 - block / 48000.0 - 0.001 <= onset <= 2.03,
                  "block %d: the note sounds at %.4f s, expected 2 s" % (block, onset))
        check(wav.frames == 4 * 48000, "%d frames, expected %d (last event + tail)" % (wav.frames, 4 * 48000))
    code, stdout, _ = run([song, "--tempo", "90", "--length", "0.1", "-o", out], opts.tool)
    check(code == 0 and "tempo 90.0 bpm" in stdout, "--tempo 90 is not reported: %r" % stdout)


def write_notes_song(path, extra_events=(), ppq=480):
    """Two seconds of chords on the default instrument, with optional extra events
    (delta ticks, bytes) inserted after the first chord."""
    events = [(0, b"\x90\x30\x70"), (0, b"\x90\x3c\x70")]
    events += list(extra_events)
    events += [(480, b"\x80\x30\x40"), (0, b"\x80\x3c\x40"), (480, b"\x90\x37\x70"), (480, b"\x80\x37\x40")]
    write_midi(path, [events], ppq)


def case_seed(opts):
    """Controller 104 rolls the resonator in an offline render too; --seed makes the roll
    reproducible, and a different seed rolls differently."""
    plain = os.path.join(opts.work, "plain.mid")
    rolled = os.path.join(opts.work, "rolled.mid")
    write_notes_song(plain)
    write_notes_song(rolled, [(240, b"\xb0\x68\x7f")])

    def render(song, name, extra=()):
        target = os.path.join(opts.work, name + ".wav")
        code, _, err = run([song, "--rate", "48000", "--bits", "32", "--tail", "1", "-q", "-o", target] + list(extra),
                           opts.tool)
        check(code == 0, "%s: render failed (%d): %s" % (name, code, err))
        with open(target, "rb") as f:
            return f.read()

    a = render(rolled, "a")
    b = render(rolled, "b")
    c = render(plain, "c")
    d = render(rolled, "d", ["--seed", "2"])
    e = render(rolled, "e", ["--seed", "2"])
    check(a == b, "two renders with the default seed differ")
    check(d == e, "two renders with --seed 2 differ")
    check(a != c, "controller 104 changed nothing in the offline render")
    check(a != d, "--seed 2 rolled the same values as the default seed")
    for bad in ("x", "-1", "1.5", "99999999999999999999"):
        expect_refusal(opts, [rolled, "-o", os.path.join(opts.work, "z.wav"), "--seed", bad], ["--seed"],
                       "--seed " + bad)


def case_set(opts):
    """--set ID=VALUE sets parameters and properties after the preset is loaded; unknown IDs
    and values that are not numbers are refused."""
    import xml.etree.ElementTree as ElementTree
    saved = os.path.join(opts.work, "set.xml")
    code, _, err = run(["--set", "drivergain=15", "--set", "etype=5", "--set", "bar2stiffness=12.5",
                        "--save-preset", saved, "-q"], opts.tool)
    if not check(code == 0, "--set with --save-preset failed (%d): %s" % (code, err)):
        return
    root = ElementTree.parse(saved).getroot()
    value = [p.get("value") for p in root.iter("PARAM") if p.get("id") == "drivergain"]
    check(value and float(value[0]) == 15.0, "--set drivergain=15 gave %s" % value)
    check(root.get("etype") is not None and float(root.get("etype")) == 5, "--set etype=5 gave %r" % root.get("etype"))
    check(float(root.get("bar2stiffness", "nan")) == 12.5, "--set bar2stiffness=12.5 gave %r" % root.get("bar2stiffness"))

    # After the preset: the preset's own value is overridden.
    again = os.path.join(opts.work, "again.xml")
    code, _, err = run(["--preset", saved, "--set", "drivergain=30", "--save-preset", again, "-q"], opts.tool)
    if check(code == 0, "--preset with --set failed (%d): %s" % (code, err)):
        value = [p.get("value") for p in ElementTree.parse(again).getroot().iter("PARAM") if p.get("id") == "drivergain"]
        check(value and float(value[0]) == 30.0, "--set after --preset gave %s" % value)

    out = os.path.join(opts.work, "x.wav")
    for arg, needles in (("nosuchthing=1", ["unknown", "nosuchthing"]), ("drivergain", ["ID=VALUE"]),
                         ("drivergain=loud", ["drivergain", "number"]), ("drivergain=1000", ["drivergain", "0", "100"]),
                         ("etype=nan", ["etype", "number"])):
        expect_refusal(opts, [opts.demo, "-o", out, "--set", arg], needles, "--set " + arg)


def nested_xml(levels):
    return "<" + STATE_TAG + ">" + "<a>" * levels + "</a>" * levels + "</" + STATE_TAG + ">"


ENTITY_BOMB = ('<?xml version="1.0"?>\n<!DOCTYPE x [<!ENTITY a "&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY b "&a;">]>\n'
               '<' + STATE_TAG + '>&a;</' + STATE_TAG + '>')


def case_hostile_xml(opts):
    """Presets and states that nest without end or declare a document type are refused
    before they are parsed, quickly and without a crash."""
    out = os.path.join(opts.work, "x.wav")
    docs = (("deep", nested_xml(100000), "nest"), ("entities", ENTITY_BOMB, "document type"))
    for name, text, needle in docs:
        preset = os.path.join(opts.work, name + ".xml")
        state = os.path.join(opts.work, name + ".state")
        with open(preset, "w", encoding="utf-8") as f:
            f.write(text)
        with open(state, "wb") as f:
            f.write(state_blob(text))
        started = time.time()
        expect_refusal(opts, [opts.demo, "-o", out, "--preset", preset], ["cannot load preset", needle], name + " preset")
        expect_refusal(opts, [opts.demo, "-o", out, "--state", state], ["cannot load saved state", needle], name + " state")
        check(time.time() - started < 20, "%s: the refusals took %.1f s" % (name, time.time() - started))

    # Bytes that are not UTF-8, and duplicate parameters: the tool's own words only.
    bad = os.path.join(opts.work, "latin1.xml")
    with open(bad, "wb") as f:
        f.write(b'<' + STATE_TAG.encode() + b' presetnotes="caf\xe9"/>')
    err = expect_refusal(opts, [opts.demo, "-o", out, "--preset", bad], ["UTF-8"], "non-UTF-8 preset")
    check("JUCE" not in err and "ssertion" not in err, "framework messages on stderr: %r" % err)

    # A parameter given twice: which copy would count? Refused as the instrument refuses
    # it, in the tool's own words, as a preset and as a state.
    dup_text = "<" + STATE_TAG + ">" + '<PARAM id="drive" value="1"/>' * 100 + "</" + STATE_TAG + ">"
    dup = os.path.join(opts.work, "dup.xml")
    with open(dup, "w", encoding="utf-8") as f:
        f.write(dup_text)
    dup_state = os.path.join(opts.work, "dup.state")
    with open(dup_state, "wb") as f:
        f.write(state_blob(dup_text))
    for args, what in ((["--preset", dup], "cannot load preset"), (["--state", dup_state], "cannot load saved state")):
        err = expect_refusal(opts, [opts.demo, "-o", out, "--length", "0.2", "-q"] + args, [what, "twice"],
                             "duplicate parameters " + args[0])
        check("JUCE" not in err and "ssertion" not in err, "framework messages on stderr: %r" % err.strip()[:300])

    # Eight bytes that once made the parser loop for ever: a processing instruction
    # inside content, then text. Refused at once as a preset and as a state.
    pi = b"<n><??>M"
    pi_preset = os.path.join(opts.work, "pi.xml")
    with open(pi_preset, "wb") as f:
        f.write(pi)
    pi_state = os.path.join(opts.work, "pi.state")
    with open(pi_state, "wb") as f:
        f.write(struct.pack("<II", 0x21324356, len(pi)) + pi + b"\x00")
    for args, what in ((["--preset", pi_preset], "cannot load preset"), (["--state", pi_state], "cannot load saved state")):
        try:
            expect_refusal(opts, [opts.demo, "-o", out] + args, [what], "<n><??>M " + args[0])
        except subprocess.TimeoutExpired:
            check(False, "<n><??>M %s: no answer within the timeout" % args[0])


def case_hostile_files(opts):
    """Devices, fifos and huge files are refused at once, as MIDI, preset or state."""
    out = os.path.join(opts.work, "x.wav")
    fifo = os.path.join(opts.work, "fifo")
    os.mkfifo(fifo)
    big = os.path.join(opts.work, "big.mid")
    with open(big, "wb") as f:
        f.truncate(1 << 30)  # sparse: a gigabyte that takes no disk
    for source in ("/dev/zero", "/dev/urandom", fifo):
        started = time.time()
        expect_refusal(opts, [source, "-o", out], ["regular file"], "MIDI " + source)
        expect_refusal(opts, [opts.demo, "-o", out, "--preset", source], ["regular file"], "preset " + source)
        expect_refusal(opts, [opts.demo, "-o", out, "--state", source], ["regular file"], "state " + source)
        check(time.time() - started < 20, "%s: the refusals took %.1f s" % (source, time.time() - started))
    expect_refusal(opts, [big, "-o", out], ["larger than"], "huge MIDI file")
    big_preset = os.path.join(opts.work, "big.xml")
    os.rename(big, big_preset)
    expect_refusal(opts, [opts.demo, "-o", out, "--preset", big_preset], ["larger than"], "huge preset")


def case_midi_contents(opts):
    """What the MIDI file says is checked before it is used: an absurd time signature or a
    tempo outside 20 to 999 bpm is refused, and so is a render longer than an hour unless
    --length asks for it."""
    out = os.path.join(opts.work, "x.wav")
    note = [(0, b"\x90\x3c\x64"), (480, b"\x80\x3c\x40")]
    cases = (
        ("timesig", [(0, b"\xff\x58\x04\x04\x7f\x18\x08")] + note, ["time signature"]),
        ("slow", [(0, b"\xff\x51\x03\xff\xff\xff")] + note, ["tempo", "20", "999"]),
        ("fast", [(0, b"\xff\x51\x03\x00\x00\x01")] + note, ["tempo", "20", "999"]),
    )
    for name, events, needles in cases:
        song = os.path.join(opts.work, name + ".mid")
        write_midi(song, [events])
        expect_refusal(opts, [song, "-o", out], needles, name)
        os.remove(song)

    long_song = os.path.join(opts.work, "long.mid")
    write_midi(long_song, [[(0, b"\x90\x3c\x64"), (0x0FFFFFFF, b"\x80\x3c\x40")]], ppq=96)
    started = time.time()
    expect_refusal(opts, [long_song, "-o", out], ["hour", "--length"], "a render of days")
    check(time.time() - started < 20, "the refusal took %.1f s" % (time.time() - started))
    code, _, err = run([long_song, "-o", out, "--length", "0.5", "-q"], opts.tool)
    check(code == 0 and os.path.isfile(out), "--length 0.5 on the long song failed (%d): %s" % (code, err))


def case_midi_storms(opts):
    """Files that pile events up are read and played in time linear in their size: one
    event of 10 MB (system exclusive, or an escape), 100 000 note-ons in one tick, 200 000
    strikes of one key. A file with more events than the reader takes is refused."""
    out = os.path.join(opts.work, "x.wav")
    on, off = b"\x90\x3c\x64", b"\x80\x3c\x40"
    ten_mb = b"\x40" * (10 * 1024 * 1024)
    storm = [(0, bytes([0x90, 36 + i % 48, 100])) for i in range(100000)]
    storm += [(480 if i == 0 else 0, bytes([0x80, 36 + i, 64])) for i in range(48)]
    # 32767 ticks a beat: 200 000 strikes one tick apart last about three seconds.
    strikes = [(1, on)] * 200000 + [(1, off)]
    cases = (
        ("sysex", [[(0, on), (0, b"\xf0" + var_length(len(ten_mb) + 1) + ten_mb + b"\xf7"), (480, off)]], 480, 0.5),
        ("escape", [[(0, on), (0, b"\xf7" + var_length(len(ten_mb)) + ten_mb), (480, off)]], 480, 0.5),
        ("storm", [storm], 480, 0.5),
        ("strikes", [strikes], 32767, 200001 / 32767 * 0.5),
    )
    for name, tracks, ppq, last_event in cases:
        song = os.path.join(opts.work, name + ".mid")
        write_midi(song, tracks, ppq)
        started = time.time()
        code, _, err = run([song, "--rate", "48000", "--bits", "16", "--tail", "0.5", "-q", "-o", out], opts.tool, HANG)
        print("%s: rendered in %.1f s" % (name, time.time() - started))
        if check(code == 0 and os.path.isfile(out), "%s: render failed (%d): %s" % (name, code, err.strip()[:300])):
            wav = Wav(out)
            expected = math.ceil((last_event + 0.5) * 48000)
            check(abs(wav.frames - expected) <= 1, "%s: %d frames, expected %d" % (name, wav.frames, expected))
            check(wav.peak() > 1e-3, "%s: silent" % name)
            os.remove(out)
        os.remove(song)

    # Two million and one events (two bytes each, on running status): refused at once.
    crowded = os.path.join(opts.work, "crowded.mid")
    body = b"\x00\x90\x3c\x64" + b"\x00\x3c\x64" * 2000000 + b"\x00\xff\x2f\x00"
    with open(crowded, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(body)) + body)
    expect_refusal(opts, [crowded, "-o", out], ["cannot read MIDI file", "more than 2000000 events"], "crowded file")


def longest_run(text, char):
    return max((len(m) for m in re.findall(re.escape(char) + "+", text)), default=0)


def case_long_values(opts):
    """Messages repeat at most 40 characters of a value (an option's argument, an ID, an
    element name, a property read from a file), and no control character."""
    out = os.path.join(opts.work, "x.wav")
    long = 1000
    cases = [
        (["--set", "drivergain=" + "9" * long], "9"),
        (["--set", "a" * long + "=1"], "a"),
        (["--set", "etype=" + "7" * long], "7"),
        (["--rate", "4" * long], "4"),
        (["--bits", "1" * long], "1"),
        (["--block", "2" * long], "2"),
        (["--tail", "3" * long], "3"),
        (["--length", "5" * long], "5"),
        (["--tempo", "6" * long], "6"),
        (["--seed", "8" * long], "8"),
        (["--" + "z" * long], "z"),
        (["--set", "q" * long], "q"),
        (["w" * long + ".mid"], "w"),
    ]
    for extra, char in cases:
        err = expect_refusal(opts, [opts.demo, "-o", out] + extra, [], "%s... (%d characters)" % (extra[-1][:12], long))
        check(longest_run(err, char) <= 40, "%s...: %d characters repeated: %r" % (extra[-1][:12], longest_run(err, char), err[:200]))

    # Element names and property values read from a preset or a state.
    # Roots of 200 characters (a name the XML reader takes) and of 1000 (one it refuses).
    for length in (200, long):
        foreign = os.path.join(opts.work, "foreign.xml")
        with open(foreign, "w", encoding="utf-8") as f:
            f.write("<" + "R" * length + "/>")
        err = expect_refusal(opts, [opts.demo, "-o", out, "--preset", foreign],
                             ["cannot load preset"] + (["not a Quorvane preset"] if length < long else []), "long root")
        check(longest_run(err, "R") <= 40, "the root's name is repeated in full: %r" % err[:200])
        state = os.path.join(opts.work, "foreign.state")
        with open(state, "wb") as f:
            f.write(state_blob("<" + "S" * length + "/>"))
        err = expect_refusal(opts, [opts.demo, "-o", out, "--state", state],
                             ["cannot load saved state"] + (["not Quorvane's"] if length < long else []), "long state root")
        check(longest_run(err, "S") <= 40, "the state root's name is repeated in full: %r" % err[:200])
        os.remove(foreign)
        os.remove(state)

    preset = os.path.join(opts.work, "e.xml")
    code, _, err = run(["--save-preset", preset, "-q"], opts.tool)
    with open(preset, encoding="utf-8") as f:
        text = re.sub(r'etype="[^"]*"', 'etype="%s&#9;&#27;"' % ("x" * long), f.read())
    with open(preset, "w", encoding="utf-8") as f:
        f.write(text)
    code, _, err = run([opts.demo, "-o", out, "--preset", preset, "--length", "0.2", "-q"], opts.tool)
    check(code == 0 and "silent" in err, "a long exciter type: exit %d, %r" % (code, err[:200]))
    check(longest_run(err, "x") <= 40, "the exciter type is repeated in full: %r" % err[:200])
    check("\x1b" not in err and "\t" not in err, "control characters on stderr: %r" % err[:200])


def case_outputs_never_inputs(opts):
    """No output may overwrite an input, however the paths are spelt."""
    sub = os.path.join(opts.work, "sub")
    os.makedirs(sub)
    song = os.path.join(sub, "song.mid")
    shutil.copy(opts.demo, song)
    preset = os.path.join(sub, "p.xml")
    code, _, err = run(["--save-preset", preset, "-q"], opts.tool)
    if not check(code == 0, "--save-preset failed: %s" % err):
        return
    link = os.path.join(opts.work, "link.xml")
    os.symlink(preset, link)

    def contents():
        return {name: open(os.path.join(sub, name), "rb").read() for name in sorted(os.listdir(sub))}

    before = contents()
    relative_song = os.path.relpath(song)
    twisted_song = os.path.join(sub, "..", "sub", "song.mid")
    cases = (
        ([song, "--save-preset", twisted_song], "--save-preset onto the MIDI file"),
        ([song, "--preset", preset, "-o", preset], "-o onto the preset"),
        ([song, "--preset", link, "-o", preset], "-o onto the preset through a link"),
        ([song, "--state", preset, "-o", link], "-o onto the state through a link"),
        ([relative_song, "-o", twisted_song], "-o onto the MIDI file"),
        ([song, "--preset", preset, "--save-preset", link], "--save-preset onto the preset"),
        ([song, "--save-preset", preset + ".wav", "-o", preset + ".wav"], "-o onto the saved preset"),
    )
    for args, what in cases:
        code, _, err = run(args + ["-q"], opts.tool)
        check(code != 0, "%s: exit code 0" % what)
        check("same file" in err, "%s: message %r" % (what, err.strip()))
        check(contents() == before, "%s: the inputs changed" % what)


def case_silent_exciter(opts):
    """An exciter type outside 1 to 5 plays nothing, as the instrument does, but the tool says why."""
    out = os.path.join(opts.work, "x.wav")
    for value in ("0", "6", "nan", "text"):
        preset = os.path.join(opts.work, "e.xml")
        code, _, err = run(["--save-preset", preset, "-q"], opts.tool)
        with open(preset, encoding="utf-8") as f:
            text = f.read()
        import re
        text = re.sub(r'etype="[^"]*"', 'etype="%s"' % value, text)
        with open(preset, "w", encoding="utf-8") as f:
            f.write(text)
        code, _, err = run([opts.demo, "-o", out, "--preset", preset, "--length", "0.5", "-q"], opts.tool)
        check(code == 0, "etype %s: exit %d" % (value, code))
        check("silent" in err and "etype" in err, "etype %s: no warning: %r" % (value, err))
    code, _, err = run([opts.demo, "-o", out, "--length", "0.5", "-q"], opts.tool)
    check("silent" not in err, "the default instrument is reported silent: %r" % err)


def case_clipping(opts):
    """Integer renders report the samples clipped at full scale and suggest --bits 32."""
    out = os.path.join(opts.work, "x.wav")
    loud = ["--set", "etype=5"] + sum((["--set", "bar%dgain=100" % b] for b in range(5)), [])
    for bits in ("16", "24"):
        code, stdout, err = run([opts.demo, "-o", out, "--length", "4", "--bits", bits] + loud, opts.tool)
        check(code == 0, "loud render failed (%d): %s" % (code, err))
        check("clipped" in err and "--bits 32" in err, "%s bits: no clipping report: %r" % (bits, err))
    code, stdout, err = run([opts.demo, "-o", out, "--length", "4", "--bits", "32"] + loud, opts.tool)
    check("clipped" not in err, "a float render reports clipping: %r" % err)


def peak_frequency(wav, start, count, guess):
    """The strongest spectral peak of the left channel within +-100 cents of guess,
    to about a tenth of a cent (Hann window, DFT by the Goertzel recursion)."""
    values, scale = wav.values
    x = [values[(start + i) * wav.channels] * scale for i in range(count)]
    x = [v * (0.5 - 0.5 * math.cos(2 * math.pi * i / (count - 1))) for i, v in enumerate(x)]

    def magnitude(cents):
        w = 2 * math.pi * guess * 2 ** (cents / 1200.0) / wav.rate
        c = 2 * math.cos(w)
        s1 = s2 = 0.0
        for v in x:
            s1, s2 = v + c * s1 - s2, s1
        return math.hypot(s1 - s2 * math.cos(w), s2 * math.sin(w))

    best = max(range(-100, 101, 5), key=magnitude)
    low, high = best - 5.0, best + 5.0
    while high - low > 0.1:
        a, b = low + (high - low) / 3, high - (high - low) / 3
        if magnitude(a) < magnitude(b):
            low = a
        else:
            high = b
    return guess * 2 ** ((low + high) / 2400.0)


def case_tuning(opts):
    """--scl and --kbm tune the instrument: the rendered pitch follows the scale, --save-preset
    keeps both files' text, the preset plays the same, and a malformed file is refused with
    its line number."""
    import xml.etree.ElementTree as ElementTree
    scale = os.path.join(opts.work, "19-edo.scl")
    scale_text = "! 19-edo.scl\n!\n19 equal steps of the octave\n 19\n!\n" + "".join(
        " %.10f\n" % (1200.0 * k / 19) for k in range(1, 20))
    with open(scale, "w") as f:
        f.write(scale_text)
    keymap = os.path.join(opts.work, "plain.kbm")
    keymap_text = "! plain.kbm\n0\n0\n127\n60\n60\n261.625565\n19\n"
    with open(keymap, "w") as f:
        f.write(keymap_text)

    saved = os.path.join(opts.work, "tuned.xml")
    code, _, err = run(["--scl", scale, "--kbm", keymap, "--save-preset", saved, "-q"], opts.tool)
    if not check(code == 0, "--scl with --save-preset failed (%d): %s" % (code, err)):
        return
    root = ElementTree.parse(saved).getroot()
    check(root.get("tuningscale") == scale_text, "the preset's scale text differs from the file")
    check(root.get("tuningmap") == keymap_text, "the preset's keyboard map text differs from the file")

    # One sawtooth note (k = 5 steps above middle C), the exciter alone at the output.
    song = os.path.join(opts.work, "note.mid")
    write_midi(song, [[(0, b"\x90\x41\x64"), (960, b"\x80\x41\x00")]])
    sawtooth = ["--set", "etype=1", "--set", "drivergain=100"] + sum(
        (["--set", "bar%dgain=0" % b] for b in range(5)), [])
    renders = {}
    for name, extra in (("scl", ["--scl", scale, "--kbm", keymap]), ("preset", ["--preset", saved]),
                        ("standard", [])):
        out = os.path.join(opts.work, name + ".wav")
        code, _, err = run([song, "-o", out, "--bits", "32", "--tail", "0", "-q"] + extra + sawtooth, opts.tool)
        if not check(code == 0, "%s render failed (%d): %s" % (name, code, err)):
            return
        renders[name] = Wav(out)
    target = 261.625565 * 2 ** (5 / 19.0)
    measured = peak_frequency(renders["scl"], 4800, 16384, target)
    error = 1200 * math.log2(measured / target)
    print("19 steps, note 65: target %.3f Hz, measured %.3f Hz, %+.3f cents" % (target, measured, error))
    check(abs(error) < 1.0, "note 65 under 19 steps sounds %+.2f cents off %.3f Hz" % (error, target))
    check(renders["scl"].values == renders["preset"].values, "the saved preset plays differently from --scl/--kbm")
    equal = 440.0 * 2 ** ((65 - 69) / 12.0)
    standard = peak_frequency(renders["standard"], 4800, 16384, equal)
    check(abs(1200 * math.log2(standard / equal)) < 1.0, "without a tuning note 65 is not at %.3f Hz" % equal)

    broken = os.path.join(opts.work, "broken.scl")
    with open(broken, "w") as f:
        f.write("Broken\n2\n-3/2\n2/1\n")
    expect_refusal(opts, [song, "-o", os.path.join(opts.work, "x.wav"), "--scl", broken],
                   ["broken.scl", "line 3", "negative ratio"], "a malformed scale")
    expect_refusal(opts, [song, "-o", os.path.join(opts.work, "x.wav"), "--kbm", os.path.join(opts.work, "none.kbm")],
                   ["none.kbm", "does not exist"], "a missing keyboard map")


CASES = {
    "demo": case_demo,
    "bits": case_bits,
    "refuse-rate": case_refuse_rate,
    "missing-input": case_missing_input,
    "broken-input": case_broken_input,
    "no-partial-output": case_no_partial_output,
    "bad-options": case_bad_options,
    "preset-and-state": case_preset_and_state,
    "tempo-map": case_tempo_map,
    "seed": case_seed,
    "set": case_set,
    "hostile-xml": case_hostile_xml,
    "hostile-files": case_hostile_files,
    "midi-contents": case_midi_contents,
    "midi-storms": case_midi_storms,
    "long-values": case_long_values,
    "outputs-never-inputs": case_outputs_never_inputs,
    "silent-exciter": case_silent_exciter,
    "clipping": case_clipping,
    "tuning": case_tuning,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--tool", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--rate", type=int, default=48000)
    parser.add_argument("--bits", type=int, default=24)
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
