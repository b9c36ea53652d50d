#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Vellix as a screen reader meets it: the real program and the pen emulator under Xvfb with
an accessibility bus, examined and driven through the AT-SPI tree alone.

    atspi_check.py --program build/bin/vellix --emulator build/bin/vellix-pen-emulator \
                   --scenario tests/accessibility/atspi_pen.txt

The script starts its own X server (Xvfb, on a display it picks itself) and session bus
(dbus-run-session); the session bus starts the accessibility bus and its registry on demand.
Two runs, German and English: the window title and the menus; the erase question (its text
and buttons, answered with Cancel); in English also a fetch from the pen started through the
accessible action of its menu item, with the status words of panel 0 as they are announced,
the fetched text with caret and selection, and the counts of the information box.

Exit status: 0 passed, 1 failed, 77 skipped because the accessibility bus cannot be had here
(the reason is printed).
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCANS = 30  # the scans of the pen memory (atspi_pen.txt), one text block each
INNER = "VELLIX_ATSPI_INNER"


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


# --- the outer run: an X server and a session bus of our own ---------------------------------

def start_display():
    """An X server of our own on a display number it picks itself, so that test runs side by
    side never race for one. Returns the server and its display name."""
    read_end, write_end = os.pipe()
    # Without -noreset the server starts afresh whenever its last client leaves (the
    # accessibility bus launcher is one) and announces its display again.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    # The number comes in pieces and ends with a line feed; the pipe stays open while the
    # server runs, since a server that cannot write its number gives up.
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        piece = os.read(read_end, 32) if ready else b""
        if not piece:
            break
        number += piece
    server.display_pipe = read_end
    if not number.strip():
        stop_display(server)
        raise RuntimeError("Xvfb could not start a display")
    return server, ":" + number.decode().strip()


def stop_display(server):
    server.terminate()
    server.wait()
    os.close(server.display_pipe)


def relaunch_under_bus(argv):
    """Runs this script again on an X server of its own and under a session bus of its own."""
    for tool, package in (("Xvfb", "xvfb"), ("dbus-run-session", "dbus")):
        if not shutil.which(tool):
            skip("%s is not installed (package %s), so there is no display or session bus to run on" % (tool, package))
    launcher = None
    for folder in ("/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/x86_64-linux-gnu/at-spi2-core"):
        if os.path.exists(os.path.join(folder, "at-spi-bus-launcher")):
            launcher = folder
    if launcher is None:
        skip("at-spi2-core is not installed: no at-spi-bus-launcher to start the accessibility bus")
    try:
        import pyatspi  # noqa: F401  (only whether it is there)
    except ImportError:
        skip("python3-pyatspi is not installed for " + sys.executable)
    server, display = start_display()
    try:
        env = dict(os.environ)
        env[INNER] = "1"
        env["DISPLAY"] = display
        env.pop("WAYLAND_DISPLAY", None)
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + argv
        return subprocess.call(command, env=env)
    finally:
        stop_display(server)


# --- the inner run ------------------------------------------------------------------------------

pyatspi = None  # imported by the inner run only
GLib = None
failures = []


def check(condition, message):
    if condition:
        print("  ok   " + message)
    else:
        print("  FAIL " + message)
        failures.append(message)
    return condition


def pump(seconds=0.0):
    """Lets the bus deliver what it has (events to the listeners), for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


class ProgramEnded(Exception):
    pass


def wait_for(what, probe, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        try:
            value = probe()
        except ProgramEnded:
            raise
        except Exception:  # the tree changes under us while the program works
            value = None
        if value:
            return value
        time.sleep(0.02)
    raise TimeoutError("gave up waiting for " + what)


def children(node):
    result = []
    try:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                result.append(child)
    except Exception:
        pass
    return result


def descendants(node, depth=0):
    for child in children(node):
        yield child
        if depth < 30:
            yield from descendants(child, depth + 1)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def find(node, predicate):
    for d in descendants(node):
        try:
            if predicate(d):
                return d
        except Exception:
            continue
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = names.index("press") if "press" in names else 0
    action.doAction(index)


def is_showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


class Program:
    """One run of Vellix with its own settings, runtime folder and pen."""

    def __init__(self, args, language, work):
        self.args = args
        self.work = os.path.join(work, "lang%d" % language)
        for sub in ("config", "runtime", "data"):
            os.makedirs(os.path.join(self.work, sub), exist_ok=True)
        os.chmod(os.path.join(self.work, "runtime"), 0o700)
        self.pen = subprocess.Popen([args.emulator, "--quiet", args.scenario], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)
        device = self.pen.stdout.readline().strip()
        if not device:
            raise RuntimeError("the pen emulator gave no device: " + self.pen.stderr.read())
        with open(os.path.join(self.work, "config", "VellixPC.ini"), "w", encoding="utf-8") as ini:
            ini.write("[TAVIK]\nComPort=0\nComDevice1=%s\nAutoLaden=0\nAutoLoeschen=0\nAutoSichern=0\n"
                      "SprachePC=%d\nspeed0to8=8\nTrennzeichen1=2\nDatenverzeichnis=%s/\n"
                      % (device, language, os.path.join(self.work, "data")))
        env = dict(os.environ)
        env.update({"XDG_CONFIG_HOME": os.path.join(self.work, "config"),
                    "XDG_DATA_HOME": os.path.join(self.work, "data"),
                    "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                    "QT_QPA_PLATFORM": "xcb"})
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")  # a sanitizer build ends by signal here
        self.log = open(os.path.join(self.work, "vellix.log"), "w")
        self.process = subprocess.Popen([args.program], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("the program on the accessibility bus", self.find_app, timeout=30.0)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        if self.process.poll() is not None:
            raise ProgramEnded("the program ended with %s before it appeared on the bus"
                               % self.process.returncode)
        return None

    def main_window(self):
        return wait_for("the main window", lambda: next(
            (w for w in children(self.app) if role(w) == "frame" and w.name == "VELLIX"), None))

    def menu_bar(self):
        return find(self.main_window(), lambda n: role(n) == "menu bar")

    def menu_item(self, menu, item):
        top = next(m for m in children(self.menu_bar()) if m.name == menu)
        return find(top, lambda n: role(n) == "menu item" and n.name == item)

    def window_with_label(self, text):
        """The shown window (a message box, a dialog) that shows a label with this text."""
        for window in children(self.app):
            if not is_showing(window):
                continue
            if find(window, lambda n: role(n) == "label" and n.name == text):
                return window
        return None

    def end(self):
        check(self.process.poll() is None, "the program is still running at the end (exit status %s)"
              % self.process.returncode)
        for p in (self.process, self.pen):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()


def check_window(program, menus):
    window = program.main_window()
    check(window.name == "VELLIX", "the main window is named \"VELLIX\"")
    names = [m.name for m in children(program.menu_bar())]
    check(names == menus, "the menus read %s (found %s)" % (menus, names))


def check_erase_question(program, menu, item, question, buttons):
    press(program.menu_item(menu, item))
    box = wait_for("the erase question", lambda: program.window_with_label(question))
    check(box is not None, "the erase question shows its text \"%s\"" % question)
    found = [b.name for b in descendants(box) if role(b) == "push button" and is_showing(b)]
    check(sorted(found) == sorted(buttons), "its buttons are %s (found %s)" % (buttons, found))
    cancel = find(box, lambda n: role(n) == "push button" and n.name == buttons[1])
    press(cancel)
    wait_for("the question to close", lambda: not is_showing(box), timeout=10.0)
    check(not is_showing(box), "Cancel, pressed through its accessible action, closes the question")


def status_panel(program):
    bar = find(program.main_window(), lambda n: role(n) == "status bar")
    labels = [c for c in children(bar) if role(c) == "label"]
    return labels[0] if labels else None


def german_run(args, work):
    print("German interface")
    program = Program(args, 0, work)
    try:
        check_window(program, ["Datei", "Bearbeiten", "Lesestift", "Extras", "Hilfe"])
        check_erase_question(program, "Lesestift", "Lesestift-Speicher löschen",
                             "Lesestift-Speicher löschen (EEPROM)", ["OK", "Abbrechen"])
    finally:
        program.end()


def english_run(args, work):
    print("English interface")
    program = Program(args, 1, work)
    try:
        check_window(program, ["File", "Edit", "VELLIX", "Tools", "Help"])

        # The fetch, as a screen reader user starts it, and what panel 0 announces meanwhile.
        panel = status_panel(program)
        check(panel is not None and panel.name.lower() == "offline", "panel 0 of the status line reads offline")
        heard = []

        def on_name(event):
            # The event names its source; the new name is read from it as a screen reader does.
            try:
                if event.source == panel:
                    heard.append(event.source.name)
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        pump(0.2)
        fetch_started = time.monotonic()
        press(program.menu_item("VELLIX", "Read Text"))
        wait_for("the end of the fetch", lambda: "OFFLINE" in heard, timeout=60.0)
        pump(0.5)
        pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
        print("  panel 0 announced: %s" % heard)
        words = [h for h in heard if not h.isdigit()]
        counts = []
        for h in heard:
            if h.isdigit() and (not counts or counts[-1] != int(h)):
                counts.append(int(h))
        for word in ("FIND", "CONNECT", "> PC", "OFFLINE"):
            check(word in words, "\"%s\" is announced" % word)
        check(all(w in words for w in ("CONNECT", "> PC", "OFFLINE"))
              and words.index("CONNECT") < words.index("> PC") < words.index("OFFLINE"),
              "in the order the link passes them")
        check(len(counts) >= 2 and counts == sorted(counts), "the character count is announced as it grows: %s" % counts)
        seconds = time.monotonic() - fetch_started
        check(len(counts) <= seconds + 2,
              "at most about once a second: %d counts in %.1f s for %d blocks" % (len(counts), seconds, SCANS))

        # The fetched text, its caret and a selection, through the text interface.
        text_window = find(program.main_window(), lambda n: role(n) == "text" and n.name == "Text window")
        check(text_window is not None, "the text window is named \"Text window\"")
        text = text_window.queryText()
        content = text.getText(0, -1)
        for line in ("Der Lesestift liest diese Zeile.", "The pen reads this line.", "Dritte Zeile"):
            check(line in content, "the text window holds \"%s\"" % line)
        check(0 <= text.caretOffset <= text.characterCount, "the caret is exposed (offset %d)" % text.caretOffset)
        text.setSelection(0, 4, 11) if text.getNSelections() else text.addSelection(4, 11)
        pump(0.3)
        selection = text.getSelection(0) if text.getNSelections() else None
        check(selection is not None and tuple(selection)[:2] == (4, 11),
              "a selection made through the text interface is the text window's selection (%s)" % (selection,))
        check(text.getText(4, 11) == content[4:11], "the selected text reads \"%s\"" % content[4:11])

        check_erase_question(program, "VELLIX", "Erase VELLIX Memory", "Erases VELLIX memory (EEPROM)",
                             ["OK", "Cancel"])
        pump(1.0)
        check(status_panel(program).name == "OFFLINE", "after Cancel the pen is not erased (panel 0 stays OFFLINE)")

        # The information box and its counts.
        press(program.menu_item("Help", "About"))
        info = wait_for("the information box", lambda: program.window_with_label("Number of characters (incl. LF):"))
        values = {}
        for caption in ("Number of characters (incl. LF):", "Characters last loaded (incl. LF):", "Number of lines:"):
            label = find(info, lambda n: role(n) == "label" and n.name == caption)
            target = None
            for relation in label.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                    target = relation.getTarget(0)
            values[caption] = target.name if target is not None else None
        print("  the information box reads %s" % values)
        expected_chars = len(content) + content.count("\n")  # a line break counts two
        check(values["Number of characters (incl. LF):"] == str(expected_chars),
              "the character count is labelled by its caption and reads %d" % expected_chars)
        check(values["Characters last loaded (incl. LF):"] == str(expected_chars),
              "the fetched character count reads %d" % expected_chars)
        lines = values["Number of lines:"]
        check(lines is not None and lines.isdigit() and int(lines) >= 3, "the line count reads %s" % lines)
        close = find(info, lambda n: role(n) == "push button" and n.name == "Close")
        check(close is not None, "the information box has its Close button")
        if close is not None:
            press(close)
            wait_for("the information box to close", lambda: not is_showing(info), timeout=10.0)
    finally:
        program.end()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--scenario", required=True)
    args = parser.parse_args()
    if os.environ.get(INNER) != "1":
        return relaunch_under_bus(sys.argv[1:])
    global pyatspi, GLib
    import pyatspi as atspi_module
    from gi.repository import GLib as glib_module
    pyatspi, GLib = atspi_module, glib_module

    # The accessibility bus is started on demand by the session bus; without it the
    # registry cannot be reached and there is nothing to test against.
    try:
        bus = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        skip("the accessibility bus does not answer: %s" % e)
    if bus.returncode != 0 or "unix:" not in bus.stdout:
        skip("the accessibility bus cannot be started: %s" % (bus.stderr.strip() or bus.stdout.strip()))

    work = tempfile.mkdtemp(prefix="vellix-atspi.")
    try:
        german_run(args, work)
        english_run(args, work)
    except Exception as e:  # a step that cannot go on is a failure, with what it waited for
        failures.append("%s: %s" % (type(e).__name__, e))
        print("  FAIL %s: %s" % (type(e).__name__, e))
    if failures:
        print("%d check(s) failed; the program's output is kept in %s" % (len(failures), work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
