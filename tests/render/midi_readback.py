"""Reads the MIDI files zumbak-render writes for the factory presets with
mido, a reader that shares nothing with the writer, and checks them against
the pattern worked out here from each preset's data file: format 0, 96 ticks
per quarter note, the preset's tempo, and per sixteenth-note step the note of
each sound that plays, accented steps at velocity 127 and the others at 96,
each sounding for one step on a receiver that takes the events in the file's
order and honours note-offs.

usage: midi_readback.py ZUMBAK_RENDER PRESETS_FOLDER"""

import json
import math
import os
import subprocess
import sys
import tempfile

import mido

ROWS = ["AC", "BD", "SD", "LT", "MT", "HT", "RS", "CP", "CB", "CY", "OH", "CH"]
# The note of each row's sound, and of its alternate sound where it has one.
NOTES = {"BD": (36, 36), "SD": (38, 38), "LT": (41, 62), "MT": (45, 63), "HT": (48, 64),
         "RS": (37, 75), "CP": (39, 70), "CB": (56, 56), "CY": (49, 49), "OH": (46, 46),
         "CH": (42, 42)}
BARS = 4


def expected_notes(state):
    params = {key: next(iter(value.values())) for key, value in state["params"].items()}
    patterns = json.loads(state["fields"]["pattern"])
    variation = params["variation"]
    notes = []
    for bar in range(BARS):
        rows = patterns[1 if variation == 2 or (variation == 1 and bar % 2) else 0]
        for step in range(16):
            lit = [ROWS[r] for r in range(12) if rows[r] >> step & 1]
            velocity = 127 if "AC" in lit else 96
            for row in ROWS[1:]:
                level = params[row.lower() + "_level"]
                if row in lit and level > 0:
                    alt = params.get(row.lower() + "_alt", False)
                    notes.append(((bar * 16 + step) * 24, NOTES[row][1 if alt else 0], velocity))
    return notes, 30 * 10 ** params["tempo"]


def check(render, path, folder):
    key = os.path.basename(path)[:-len(".json")]
    with open(path) as f:
        preset = json.load(f)
    out = os.path.join(folder, key + ".mid")
    subprocess.run([render, "--preset", key, "--bars", str(BARS), "--midi", out], check=True)
    midi = mido.MidiFile(out)
    problems = []
    if midi.type != 0 or len(midi.tracks) != 1 or midi.ticks_per_beat != 96:
        problems.append(f"type {midi.type}, {len(midi.tracks)} tracks, {midi.ticks_per_beat} ticks")
    want, bpm = expected_notes(preset["state"])
    # The receiver: a note-off ends the note it finds sounding; a note-on of
    # a note still sounding ends the old one first; a note-off that finds
    # none is passed over.
    tick, ons, lengths, sounding, tempos = 0, [], [], {}, []

    def stop(note):
        if note in sounding:
            k = sounding.pop(note)
            lengths[k] = tick - ons[k][0]

    for message in midi.tracks[0]:
        tick += message.time
        if message.type == "set_tempo":
            tempos.append(message.tempo)
        elif message.type == "note_on" and message.velocity > 0:
            stop(message.note)
            sounding[message.note] = len(ons)
            ons.append((tick, message.note, message.velocity))
            lengths.append(None)
            if message.channel != 9:
                problems.append(f"note on channel {message.channel + 1}")
        elif message.type in ("note_off", "note_on"):
            stop(message.note)
    if len(tempos) != 1 or abs(tempos[0] - 60e6 / bpm) > 1:
        problems.append(f"tempo {tempos}, wanted {60e6 / bpm:.1f} us per quarter note")
    if ons != want:
        problems.append(f"{len(ons)} notes, wanted {len(want)}; first difference "
                        f"{next((a, b) for a, b in zip(ons + [None] * len(want), want + [None] * len(ons)) if a != b)}")
    cut = sum(1 for length in lengths if length != 24)
    if cut:
        problems.append(f"{cut} of {len(ons)} notes do not sound for one step")
    if not math.isclose(midi.length, BARS * 4 * 60 / bpm, rel_tol=1e-5):
        problems.append(f"{midi.length} s long, wanted {BARS * 4 * 60 / bpm}")
    print(f"{key}: {len(ons)} notes, " + ("; ".join(problems) if problems else "as the pattern plays"))
    return not problems


def main():
    render, presets = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        paths = sorted(os.path.join(presets, n) for n in os.listdir(presets) if n.endswith(".json"))
        results = [check(render, path, folder) for path in paths]
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if all(results) and results else 1


if __name__ == "__main__":
    sys.exit(main())
