#!/usr/bin/env python3
"""Writes the manual page dicejar(6) from the game's own texts: the options from `dicejar --help`,
the keys from the README's key table. Usage: manpage.py DICEJAR README.md VERSION DATE > dicejar.6"""
import re
import subprocess
import sys


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-").replace("`", "")
    return "\\&" + text if text[:1] in (".", "'") else text


def options(help_text):
    """The usage lines, then one (option, description) a line of the help's option list."""
    usage, entries = [], []
    for line in help_text.splitlines():
        if line.startswith("usage: ") or (line.startswith(" " * 15) and not entries and usage):
            usage.append(line.removeprefix("usage: dicejar").strip())
        elif m := re.match(r"^  (-\S+(?: \S+)?)\s{2,}(.*)$", line):
            entries.append([m.group(1), m.group(2)])
        elif entries and line.startswith(" " * 21):
            entries[-1][1] += " " + line.strip()
    return " ".join(usage), entries


def keys(readme):
    """The rows of the README's key table, under "## Keys"."""
    rows, inside = [], False
    for line in readme.splitlines():
        if line.startswith("## "):
            inside = line.strip() == "## Keys"
        elif inside and line.startswith("| ") and not line.startswith("| key |"):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) == 2:
                rows.append(cells)
    return rows


def main():
    binary, readme_path, version, date = sys.argv[1:5]
    help_text = subprocess.run([binary, "--help"], check=True, capture_output=True, text=True).stdout
    synopsis, entries = options(help_text)
    with open(readme_path, encoding="utf-8") as f:
        key_rows = keys(f.read())
    if not entries or not key_rows:
        sys.exit("manpage.py: no options in --help or no key table in the README")
    out = [
        f'.TH DICEJAR 6 "{date}" "dicejar {version}" "Games"',
        ".SH NAME",
        "dicejar \\- Dice Jar, a dice\\-merge puzzle game",
        ".SH SYNOPSIS",
        ".B dicejar",
        roff(synopsis),
        ".SH DESCRIPTION",
        "Drag a die, or a pair of joined dice that turns when tapped, onto a 5 \\(mu 5 board; three or "
        "more touching equal dice merge into one die of the next value, merges cascade, and three 7s "
        "set off a magic box. Items, the duck's gifts, daily tasks and a weekly sign\\-in gift help "
        "along. Without options the game opens in a window; \\-\\-headless and \\-\\-no\\-render run it "
        "by a script in virtual time, for tests and automation.",
        ".SH OPTIONS",
    ]
    for option, text in entries:
        out += [".TP", f".B {roff(option)}", roff(text)]
    out += [".SH KEYS", "The game plays with the mouse or with the keyboard alone."]
    for key, text in key_rows:
        out += [".TP", f".B {roff(key)}", roff(text)]
    out += [
        ".SH FILES",
        ".TP",
        ".I $XDG_DATA_HOME/dicejar",
        "(by default \\fI~/.local/share/dicejar\\fR) the saved game and settings (settings.json), "
        "the window's place (window.json), host.json, analytics.jsonl and screenshots.",
        ".TP",
        ".I <prefix>/share/dicejar",
        "the game's pictures, sounds, fonts and scene files.",
        ".SH EXIT STATUS",
        "0 when the game or its script ended; 1 when the game cannot start; 2 for a bad command line "
        "or script; 3 when a script command fails; 4 when the last save could not be written.",
    ]
    sys.stdout.write("\n".join(out) + "\n")


main()
