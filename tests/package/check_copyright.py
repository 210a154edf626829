#!/usr/bin/env python3
"""The package's copyright file carries the licence of every embedded typeface.

    check_copyright.py COPYRIGHT FONT-LICENCE...

Each typeface licence file is in Debian's machine-readable format: the licence named by
its "Files: *" stanza must appear in COPYRIGHT, name and full text, as in the font's file.
"""
import sys


def stanzas(text):
    return [s for s in text.split("\n\n") if s.strip()]


def field(stanza, name):
    for line in stanza.split("\n"):
        if line.startswith(name + ":"):
            return line[len(name) + 1:].strip()
    return None


def licence_text(text, name):
    """The "License: name" paragraph of the file that carries the licence's text."""
    for stanza in stanzas(text):
        lines = stanza.split("\n")
        for i, line in enumerate(lines):
            if line == "License: " + name and i + 1 < len(lines) and lines[i + 1].startswith(" "):
                body = [line]
                for more in lines[i + 1:]:
                    if not more.startswith(" "):
                        break
                    body.append(more)
                return "\n".join(body)
    return None


def main():
    copyright_text = open(sys.argv[1], encoding="utf-8").read()
    if not copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"):
        print("%s: not in the machine-readable format" % sys.argv[1])
        return 1
    failures = 0
    for path in sys.argv[2:]:
        text = open(path, encoding="utf-8").read()
        main_stanza = next((s for s in stanzas(text) if field(s, "Files") == "*"), None)
        name = field(main_stanza, "License") if main_stanza else None
        body = licence_text(text, name) if name else None
        if body is None:
            print("%s: no licence text found" % path)
            failures += 1
        elif body not in copyright_text:
            print("%s: licence %s is missing from %s" % (path, name, sys.argv[1]))
            failures += 1
        else:
            print("%s: licence %s present" % (path, name))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
