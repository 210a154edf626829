#!/usr/bin/env python3
"""The Standalone application started on a display with a user of its own (HOME,
XDG_CONFIG_HOME and XDG_DATA_HOME in a scratch folder), its settings and saved state
written by an earlier run or replaced by hostile files.

  start_test.py CASE --app STANDALONE --work FOLDER

Cases:
  save-and-restore  a first start writes its settings and state at quit; the next start
                    reads them and moves nothing aside.
  load-state        "Load a saved state..." from the options menu: a good state file is
                    restored (and saved at quit); a fifo, a device and a hostile state
                    are refused with a message, and the application stays responsive.
  hostile           each hostile document (an 8-byte document that loops the framework's
                    parser, 30 000 nested elements, an internal entity, a fifo) as the
                    Standalone's settings, as its saved state and as the editor's
                    settings: the window appears, the Standalone's bad file is moved
                    aside as NAME.corrupt with one line on stderr, the editor's is left
                    as it is, and no other file changes.

Exits 77 (skipped) without a display or without xdotool.
"""
import argparse
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import time

WINDOW_WAIT_S = 30.0   # a start that hangs never shows its window
EXIT_WAIT_S = 30.0

STATE_MAGIC = 0x21324356


def state_blob(text: bytes) -> bytes:
    """A saved state as a host stores it: magic, length, the text, a zero."""
    return struct.pack("<II", STATE_MAGIC, len(text)) + text + b"\0"


def hostile_documents():
    deep = 30000
    entity = (b'<?xml version="1.0"?>\n<!DOCTYPE PROPERTIES [\n'
              b'<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">\n'
              b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">\n'
              b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">\n'
              b'<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">\n'
              b']>\n<PROPERTIES><VALUE name="zoomPercent" val="&d;"/></PROPERTIES>\n')
    return [
        ("eight-bytes", b"<n><??>M"),
        ("deep", b'<PROPERTIES><VALUE name="zoomPercent">' + b"<a>" * deep + b"</a>" * deep
                 + b"</VALUE></PROPERTIES>"),
        ("entity", entity),
        ("fifo", None),
    ]


class User:
    """A scratch user: its folders and the files the application keeps."""

    def __init__(self, root):
        shutil.rmtree(root, ignore_errors=True)
        self.home = root
        self.config = os.path.join(root, "config")
        self.folder = os.path.join(self.config, "Velmora", "Quorvane")
        self.settings = os.path.join(self.folder, "Standalone.settings")
        self.state = os.path.join(self.folder, "Standalone.state")
        self.editor = os.path.join(self.config, "Velmora", "Quorvane.settings")
        os.makedirs(self.folder)
        os.makedirs(os.path.join(root, "data"))

    def env(self):
        env = dict(os.environ)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_DATA_HOME=os.path.join(self.home, "data"))
        return env


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def find_window(pid):
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Quorvane$"],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def visible_windows(pid):
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                          capture_output=True, text=True).stdout.split()


def run_until_window(app, user, log_name):
    """Starts the application, waits for its window; returns (process, log path)."""
    log_path = os.path.join(user.home, log_name)
    log = open(log_path, "wb")
    process = subprocess.Popen([app], env=user.env(), stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.monotonic() + WINDOW_WAIT_S
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"the application ended with {process.returncode} before its window appeared")
        if find_window(process.pid):
            return process, log_path
        time.sleep(0.1)
    process.kill()
    process.wait()
    raise Failure("no window appeared")


def quit_application(process):
    """An interrupt quits the application the orderly way (it saves)."""
    process.send_signal(signal.SIGINT)
    try:
        code = process.wait(timeout=EXIT_WAIT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure("the application did not quit on an interrupt")
    check(code == 0, f"the application quit with {code}")


def refusal_lines(log_path):
    with open(log_path, "rb") as f:
        return [line for line in f.read().decode("utf-8", "replace").splitlines() if "is not used" in line]


def run_table(case, rows):
    """Runs every (label, body) row, reporting each; fails at the end if any failed."""
    failures = []
    for label, body in rows:
        try:
            body()
            print(f"{case}, {label}: ok")
        except Failure as e:
            failures.append(label)
            print(f"{case}, {label}: FAILED: {e}")
    if failures:
        raise Failure(f"{len(failures)} case(s) failed: {', '.join(failures)}")


def snapshot(path):
    """What a file is: missing, a fifo, or its bytes."""
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return ("missing",)
    if stat.S_ISFIFO(mode):
        return ("fifo",)
    with open(path, "rb") as f:
        return ("bytes", f.read())


def place(path, document):
    if os.path.lexists(path):
        os.remove(path)
    if document is None:
        os.mkfifo(path)
    else:
        with open(path, "wb") as f:
            f.write(document)


def first_run(app, root):
    """A fresh user started and quit once: returns the user and its good files."""
    user = User(root)
    process, log = run_until_window(app, user, "first.log")
    quit_application(process)
    check(not refusal_lines(log), "a first start complained about its files")
    for path in (user.settings, user.state):
        check(os.path.isfile(path) and os.path.getsize(path) > 0, f"{path} was not written at quit")
    with open(user.settings, "rb") as f:
        text = f.read()
    check(text.lstrip().startswith(b"<?xml") and b"<PROPERTIES>" in text,
          "the settings are not in the PropertiesFile layout")
    with open(user.state, "rb") as f:
        check(struct.unpack("<I", f.read(4))[0] == STATE_MAGIC, "the saved state is not a state blob")
    return user, snapshot(user.settings), snapshot(user.state)


def case_save_and_restore(app, work):
    user, settings, _ = first_run(app, os.path.join(work, "user"))
    # The saved state with notes of its own: the instrument restores them, and saves
    # them again at the next quit.
    with open(user.state, "rb") as f:
        text = f.read()[8:].rstrip(b"\0")
    check(b'presetnotes="' in text, "the saved state holds no notes")
    start = text.index(b'presetnotes="') + len(b'presetnotes="')
    text = text[:start] + b"Remembered at quit" + text[text.index(b'"', start):]
    place(user.state, state_blob(text))
    state = snapshot(user.state)

    process, log = run_until_window(app, user, "second.log")
    check(snapshot(user.settings) == settings and snapshot(user.state) == state,
          "a start changed its files")
    quit_application(process)
    check(not refusal_lines(log), "the files written at quit were refused: " + " | ".join(refusal_lines(log)))
    with open(user.state, "rb") as f:
        check(b'presetnotes="Remembered at quit"' in f.read(), "the saved state was not restored")
    check(not [n for n in os.listdir(user.folder) if n.endswith(".corrupt")], "a file was moved aside")
    print("save-and-restore: files written at quit are read back")

    # Settings as the framework's own settings file wrote them, an audio device setup
    # stored as an element: read, the device asked for, nothing moved aside.
    place(user.settings, b'<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                         b'  <VALUE name="windowX" val="40"/>\n  <VALUE name="windowY" val="30"/>\n'
                         b'  <VALUE name="audioSetup">\n'
                         b'    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="no such device"/>\n'
                         b'  </VALUE>\n</PROPERTIES>\n')
    process, log = run_until_window(app, user, "third.log")
    quit_application(process)
    check(not refusal_lines(log), "framework-written settings were refused: " + " | ".join(refusal_lines(log)))
    with open(user.settings, "rb") as f:
        check(b"<DEVICESETUP" in f.read(), "the audio device setup was not kept")
    print("save-and-restore: settings in the framework's layout are read")


def wait_for_window(name, timeout=WINDOW_WAIT_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def load_through_menu(process, path):
    """Options, "Load a saved state...", the path typed into the chooser, Open."""
    window = find_window(process.pid)
    chooser = None
    # A busy machine may open the menu late: its line is clicked only once the menu's
    # own window is up, and the whole gesture is tried again if no chooser follows.
    for _ in range(3):
        before = len(visible_windows(process.pid))
        xdotool("mousemove", "--window", window, 35, 13, "click", 1)  # Options
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and len(visible_windows(process.pid)) <= before:
            time.sleep(0.1)
        time.sleep(0.3)
        xdotool("mousemove", "--window", window, 102, 76, "click", 1)  # its fourth line
        chooser = wait_for_window("^Load a saved state$", 10)
        if chooser is not None:
            break
        xdotool("key", "Escape")
        time.sleep(0.5)
    check(chooser is not None, "no file chooser appeared")
    time.sleep(0.5)
    xdotool("mousemove", "--window", chooser, 310, 437, "click", "--repeat", 3, 1)  # the file box
    time.sleep(0.3)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", 10, path)
    time.sleep(0.3)
    xdotool("mousemove", "--window", chooser, 546, 476, "click", 1)   # Open
    time.sleep(0.5)


def case_load_state(app, work):
    user, _, _ = first_run(app, os.path.join(work, "first"))
    with open(user.state, "rb") as f:
        text = f.read()[8:].rstrip(b"\0")
    start = text.index(b'presetnotes="') + len(b'presetnotes="')
    good = os.path.join(work, "good.state")
    place(good, state_blob(text[:start] + b"Chosen from the menu" + text[text.index(b'"', start):]))
    fifo = os.path.join(work, "fifo.state")
    place(fifo, None)
    hostile = os.path.join(work, "hostile.state")
    place(hostile, state_blob(b"<n><??>M"))

    def one(label, path, accepted):
        u = User(os.path.join(work, label.replace(" ", "-")))
        process, _ = run_until_window(app, u, "start.log")
        try:
            load_through_menu(process, path)
            if accepted:
                time.sleep(1.0)
                check(wait_for_window("^Error whilst loading$", 0.5) is None, "the good state was refused")
            else:
                check(wait_for_window("^Error whilst loading$", 10) is not None, "no message said it was refused")
        finally:
            quit_application(process)
        with open(u.state, "rb") as f:
            restored = b'presetnotes="Chosen from the menu"' in f.read()
        check(restored == accepted, "the state saved at quit is not the one expected")

    run_table("load-state", [(label, lambda p=path, a=accepted, l=label: one(l, p, a))
                             for label, path, accepted in [("a fifo", fifo, False), ("a device", "/dev/zero", False),
                                                           ("a hostile state", hostile, False),
                                                           ("a good state", good, True)]])


def case_hostile(app, work):
    user, good_settings, good_state = first_run(app, os.path.join(work, "good"))
    good = {user.settings: good_settings, user.state: good_state}

    def one(name, document, target_name, target_of, wrap):
        u = User(os.path.join(work, f"{name}-{target_name}"))
        for path, snap in good.items():
            place(os.path.join(u.folder, os.path.basename(path)), snap[1])
        target = target_of(u)
        place(target, wrap(document))
        before = {p: snapshot(p) for p in (u.settings, u.state, u.editor)}

        process, log = run_until_window(app, u, "start.log")
        try:
            lines = refusal_lines(log)
            after = {p: snapshot(p) for p in before}
            aside = target + ".corrupt"
            if target_name == "editor":
                check(not lines, f"complained: {lines}")
                check(after == before, "a file changed")
                check(not os.path.lexists(aside), "the editor's settings were moved")
            else:
                check(len(lines) == 1, f"{len(lines)} lines on stderr instead of one: {lines}")
                check(os.path.basename(target) in lines[0] and ".corrupt" in lines[0],
                      f"the line does not name the file: {lines[0]}")
                check(snapshot(aside) == before[target], "NAME.corrupt does not hold the bad file")
                check(not os.path.lexists(target), "the bad file is still in place")
                for other in (p for p in before if p != target):
                    check(after[other] == before[other], f"{os.path.basename(other)} changed")
        finally:
            quit_application(process)
        if target_name != "editor":
            check(os.path.isfile(target), "no fresh file was written at quit")
            check(snapshot(target + ".corrupt") == before[target], "NAME.corrupt changed at quit")
        else:
            check(snapshot(u.editor) == before[u.editor], "the editor's settings changed at quit")

    targets = [("settings", lambda u: u.settings, lambda d: d),
               ("state", lambda u: u.state, lambda d: None if d is None else state_blob(d)),
               ("editor", lambda u: u.editor, lambda d: d)]
    run_table("hostile", [(f"{name} as {target_name}",
                           lambda n=name, d=document, t=target_name, o=target_of, w=wrap: one(n, d, t, o, w))
                          for name, document in hostile_documents()
                          for target_name, target_of, wrap in targets])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["save-and-restore", "load-state", "hostile"])
    parser.add_argument("--app", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        print("skipped: needs a display and xdotool")
        return 77
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    try:
        {"save-and-restore": case_save_and_restore, "load-state": case_load_state,
         "hostile": case_hostile}[args.case](args.app, args.work)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
