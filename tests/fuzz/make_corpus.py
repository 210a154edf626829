#!/usr/bin/env python3
"""Writes the crafted inputs of the fuzz corpus: the documents and MIDI files that once
hung, crashed or silenced a reader, each in the form its target takes.

    make_corpus.py                 rewrites the crafted files of tests/fuzz/corpus/<target>/
    make_corpus.py --large DIR     writes the full-size versions (10 MB and more) into
                                   DIR/<target>/, too large to keep in the repository

Files already in the corpus that this script does not write are left alone.
"""

import argparse
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
TARGETS = ("state", "preset", "settings", "midi-file", "midi-stream", "scala")

# A complete state as the instrument writes it (one of the factory presets).
BASE_DOCUMENT = (ROOT / "presets" / "Bars.Glass Marimba.vmpreset").read_bytes()
ROOT_TAG = b"APVTSQuorvanepluginin"

# A processing instruction inside content, then text: eight bytes that once made the
# framework's XML parser loop for ever.
PI_IN_CONTENT = b"<n><??>M"


def state_blob(xml: bytes) -> bytes:
    """The framework's wrapper of a state: magic, length, the text, a zero byte."""
    return struct.pack("<II", 0x21324356, len(xml)) + xml + b"\0"


def with_notes(notes: bytes) -> bytes:
    start = BASE_DOCUMENT.index(b'presetnotes="') + len(b'presetnotes="')
    end = BASE_DOCUMENT.index(b'"', start)
    return BASE_DOCUMENT[:start] + notes + BASE_DOCUMENT[end:]


def duplicated_param_nan() -> bytes:
    # A second PARAM of an id that is already there, its value not a number: the last
    # copy is the one the framework keeps.
    close = b"</" + ROOT_TAG + b">"
    return BASE_DOCUMENT.replace(close, b'<PARAM id="drive" value="nan"/>' + close)


def nested(depth: int, open_tag: bytes = b"<a>", close_tag: bytes = b"</a>") -> bytes:
    return open_tag * depth + close_tag * depth


def character_references(total_bytes: int) -> bytes:
    ref = b"&#233;"
    return ref * (total_bytes // len(ref))


def settings(values: bytes) -> bytes:
    return b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' + values + b"</PROPERTIES>\n"


def binary_settings(pairs, count=None) -> bytes:
    """The framework's binary settings layout: 'PROP', a count, then key and value strings."""
    body = struct.pack("<i", len(pairs) if count is None else count)
    for key, value in pairs:
        body += key + b"\0" + value + b"\0"
    return b"PROP" + body


def compressed_settings_bomb(expanded_bytes: int) -> bytes:
    """'CPRP' and a zlib stream that grows to one value of expanded_bytes."""
    compressor = zlib.compressobj(9)
    out = [b"CPRP", compressor.compress(struct.pack("<i", 1) + b"k\0")]
    chunk = b"x" * (1 << 20)
    left = expanded_bytes
    while left > 0:
        piece = chunk[: min(left, len(chunk))]
        out.append(compressor.compress(piece))
        left -= len(piece)
    out.append(compressor.compress(b"\0"))
    out.append(compressor.flush())
    return b"".join(out)


# ---- MIDI files ---------------------------------------------------------------------
def varlen(value: int) -> bytes:
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_file(*tracks: bytes, division: int = 96) -> bytes:
    out = b"MThd" + struct.pack(">IHHH", 6, 1 if len(tracks) > 1 else 0, len(tracks), division)
    for events in tracks:
        events += b"\x00\xff\x2f\x00"
        out += b"MTrk" + struct.pack(">I", len(events)) + events
    return out


def long_escape_event(length: int) -> bytes:
    # One escape event (F7) carrying `length` bytes, then a note.
    return midi_file(b"\x00\xf7" + varlen(length) + b"\x11" * length + b"\x00\x90\x3c\x64\x60\x80\x3c\x00")


def note_ons_in_one_tick(count: int) -> bytes:
    # Running status: one status byte, then (delta 0, note, velocity) per note.
    events = bytearray(b"\x00\x90\x18\x64")
    for i in range(1, count):
        events += bytes((0, 24 + i % 61, 1 + i % 127))
    return midi_file(bytes(events))


def repeated_note_ons(count: int) -> bytes:
    # The same note again and again, a tick apart, never released.
    events = bytearray(b"\x00\x90\x3c\x64")
    for _ in range(1, count):
        events += b"\x01\x3c\x64"
    return midi_file(bytes(events))


def small_song() -> bytes:
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20"          # 120 bpm
    metre = b"\x00\xff\x58\x04\x03\x02\x18\x08"      # 3/4
    notes = b"\x00\x90\x3c\x64\x30\x90\x40\x64\x30\x80\x3c\x00\x00\xb0\x68\x7f\x30\x80\x40\x00"
    return midi_file(tempo + metre, notes)


# ---- MIDI byte streams (the midi-stream target's layout: one set-up byte, then per
# message one byte of length and timing and up to three message bytes) ----------------
def stream_storm(count: int) -> bytes:
    out = bytearray(b"\x03")  # plucked string, no MPE
    for i in range(count):
        out += bytes((0x02, 0x90, 24 + i % 61, 0x7F))  # three bytes, no time step
    return bytes(out)


# ---- The corpus ---------------------------------------------------------------------
def crafted(large: bool):
    """(target, file name, bytes) of every crafted input; `large` gives full sizes."""
    refs = 10 * 1024 * 1024 if large else 1000 * 1000
    deep = 30000
    inputs = []

    if not large:
        for target, wrap in (("state", state_blob), ("preset", lambda x: x)):
            inputs += [
                (target, "pi-in-content", wrap(PI_IN_CONTENT)),
                (target, "duplicated-param-nan", wrap(duplicated_param_nan())),
                (target, "nested-30000", wrap(nested(deep))),
                (target, "notes-60000-characters", wrap(with_notes("é".encode() * 60000))),
            ]
        inputs += [
            ("state", "pi-in-content-document", state_blob(b'<?xml version="1.0"?>' + PI_IN_CONTENT)),
            ("state", "factory-preset", state_blob(BASE_DOCUMENT)),
            ("preset", "factory-preset", BASE_DOCUMENT),
            # A name before the document (the preset target's layout): long, then with
            # control characters.
            ("preset", "long-name", b"\0" + b"Pads." + b"Long name " * 40 + b".vmpreset\0" + BASE_DOCUMENT),
            ("preset", "control-characters-in-name",
             b"\0Pads.\x1b[31mRed\x07\ttab\r\n.vmpreset\0" + BASE_DOCUMENT),
            ("settings", "pi-in-content", PI_IN_CONTENT),
            ("settings", "zoom-150", settings(b'  <VALUE name="zoomPercent" val="150"/>\n')),
            ("settings", "zoom-not-a-step", settings(b'  <VALUE name="zoomPercent" val="137"/>\n')),
            ("settings", "zoom-huge", settings(b'  <VALUE name="zoomPercent" val="1e400"/>\n')),
            ("settings", "zoom-nan", settings(b'  <VALUE name="zoomPercent" val="nan"/>\n')),
            ("settings", "duplicated-value", settings(b'  <VALUE name="zoomPercent" val="150"/>\n'
                                                      b'  <VALUE name="zoomPercent" val="nan"/>\n')),
            ("settings", "duplicated-attribute", settings(b'  <VALUE name="zoomPercent" val="150" val="200"/>\n')),
            ("settings", "value-as-xml", settings(b'  <VALUE name="window"><RECT x="10" y="20" w="800" h="600"/></VALUE>\n'
                                                  b'  <VALUE name="zoomPercent" val="125"/>\n')),
            ("settings", "nested-30000", settings(b'  <VALUE name="zoomPercent">' + nested(deep) + b"</VALUE>\n")),
            ("settings", "internal-entity",
             b'<?xml version="1.0"?>\n<!DOCTYPE PROPERTIES [<!ENTITY z "150">]>\n'
             b'<PROPERTIES><VALUE name="zoomPercent" val="&z;"/></PROPERTIES>\n'),
            ("settings", "entity-expansion",
             b'<?xml version="1.0"?>\n<!DOCTYPE PROPERTIES [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
             b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>\n'
             b'<PROPERTIES><VALUE name="zoomPercent" val="&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"/></PROPERTIES>\n'),
            ("settings", "binary-zoom", binary_settings([(b"zoomPercent", b"200")])),
            ("settings", "binary-many-keys", binary_settings([(b"k%d" % i, b"v") for i in range(20000)])),
            ("settings", "binary-count-beyond-data", binary_settings([(b"zoomPercent", b"125")], count=0x7FFFFFFF)),
            ("settings", "compressed-bomb-64mb", compressed_settings_bomb(64 << 20)),
            ("settings", "many-keys", settings(b"".join(b'<VALUE name="k%d" val="v"/>' % i for i in range(20000)))),
            ("midi-file", "small-song", small_song()),
            ("midi-file", "note-ons-in-one-tick-100000", note_ons_in_one_tick(100000)),
            ("midi-file", "repeated-note-ons-50000", repeated_note_ons(50000)),
            ("midi-file", "sysex-and-meta", midi_file(b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7\x00\xff\x03\x04name"
                                                      b"\x00\xff\x51\x03\x00\x00\x00\x00\x90\x3c\x64")),
            ("midi-stream", "storm-1000-note-ons", stream_storm(1000)),
        ]

    escape = 10 * 1024 * 1024 if large else 1024 * 1024
    inputs += [
        ("state", "character-references", state_blob(with_notes(character_references(refs)))),
        ("preset", "character-references", with_notes(character_references(refs if large else 1000 * 1000 - 6000))),
        ("settings", "character-references", settings(b'  <VALUE name="notes" val="' + character_references(refs) + b'"/>\n')),
        ("midi-file", "long-escape-event", long_escape_event(escape)),
    ]
    if large:
        inputs += [
            ("midi-file", "note-ons-in-one-tick-100000", note_ons_in_one_tick(100000)),
            ("midi-file", "repeated-note-ons-200000", repeated_note_ons(200000)),
            ("settings", "compressed-bomb-750mb", compressed_settings_bomb(750 << 20)),
            ("settings", "nested-1000000", settings(nested(1000000))),
        ]
    return inputs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--large", metavar="DIR", help="write the full-size inputs into DIR/<target>/")
    args = parser.parse_args()

    out = pathlib.Path(args.large) if args.large else HERE / "corpus"
    for target in TARGETS:
        (out / target).mkdir(parents=True, exist_ok=True)
    for target, name, data in crafted(bool(args.large)):
        (out / target / name).write_bytes(data)


if __name__ == "__main__":
    main()
