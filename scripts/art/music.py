"""The demo's music and the sounds of its audio parts: theme loops for the
levels and the furnace, a quiet playlist and idle tune, footsteps on two
grounds, two voice sounds, the stove's fire, and the menu's switch buttons.

Everything is synthesised from sine partials and a fixed noise sequence, so
running this twice writes the same bytes.
"""
import math

from look import *  # noqa: F401,F403

# --- Synthesis helpers -------------------------------------------------------

A4 = 440.0
NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(note):
    """'A4', 'C#5', 'Eb3' -> Hz."""
    name, rest = note[0], note[1:]
    shift = 0
    if rest and rest[0] in "#b":
        shift = 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return A4 * 2 ** ((NOTES[name] + shift + 12 * (octave - 4)) / 12)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(f, seconds, level=0.3, partials=(1.0, 0.5, 0.25), attack=0.02, release=0.2):
    n = int(seconds * RATE)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    out = []
    for i in range(n):
        env = min(1.0, i / a, (n - i) / r)
        t = i / RATE
        s = sum(p * math.sin(2 * math.pi * f * (k + 1) * t) for k, p in enumerate(partials))
        out.append(level * env * s / sum(partials))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def sequence(notes, beat, level, partials):
    """notes: (note or None, beats) pairs played one after the other."""
    out = []
    for note, beats in notes:
        length = beats * beat
        out += silence(length) if note is None else tone(freq(note), length, level, partials)
    return out


def noise(n, seed=12345):
    """A fixed pseudo-random sequence in -1..1 (a linear congruential generator)."""
    x = seed
    out = []
    for _ in range(n):
        x = (1103515245 * x + 12345) & 0x7FFFFFFF
        out.append(x / 0x3FFFFFFF - 1.0)
    return out


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def fade_edges(samples, seconds=0.05):
    n = max(1, int(seconds * RATE))
    return [s * min(1.0, i / n, (len(samples) - i) / n) for i, s in enumerate(samples)]


# --- Themes ------------------------------------------------------------------

WARM = (1.0, 0.4, 0.15)
HOLLOW = (1.0, 0.0, 0.35, 0.0, 0.12)


def theme(melody, bass, beat):
    return fade_edges(mix(sequence(melody, beat, 0.22, WARM), sequence(bass, beat, 0.16, HOLLOW)))


def levels_a():
    return theme([("E4", 1), ("G4", 1), ("A4", 2), ("G4", 1), ("E4", 1), ("D4", 2), ("E4", 4)],
                 [("A2", 4), ("F2", 4), ("C3", 4)], 0.42)


def levels_b():
    return theme([("C5", 1), ("B4", 1), ("A4", 2), ("G4", 2), ("A4", 2), ("E4", 4)],
                 [("F2", 4), ("G2", 4), ("A2", 4)], 0.42)


def levels_dop():
    return theme([("A4", 2), ("E4", 2), ("A4", 2), ("B4", 1), ("C5", 3)], [("A2", 6), ("E2", 4)], 0.4)


def furnace_a():
    return theme([("D4", 1), ("F4", 1), ("D4", 1), ("A3", 1), ("D4", 2), ("C4", 2), ("D4", 4)],
                 [("D2", 6), ("A1", 6)], 0.4)


def furnace_b():
    return theme([("F4", 1), ("E4", 1), ("D4", 2), ("C4", 1), ("A3", 1), ("D4", 6)],
                 [("Bb1", 6), ("A1", 6)], 0.4)


def furnace_dop():
    return theme([("A3", 2), ("D4", 2), ("F4", 2), ("E4", 4)], [("D2", 10)], 0.4)


# --- Playlist, idle tune and ambience ------------------------------------------

def wind():
    n = int(3.0 * RATE)
    raw = lowpass(noise(n, 777), 0.02)
    swell = [0.9 * (0.6 + 0.4 * math.sin(2 * math.pi * i / n)) for i in range(n)]
    return fade_edges([3.0 * s * w for s, w in zip(raw, swell)], 0.3)


def drops():
    out = silence(3.0)
    for at, note in ((0.2, "E6"), (0.9, "B5"), (1.5, "G6"), (2.3, "D6")):
        drop = tone(freq(note), 0.25, 0.2, (1.0, 0.3), attack=0.003, release=0.2)
        start = int(at * RATE)
        for i, s in enumerate(drop):
            out[start + i] += s
    return out


def idle_tune():
    return fade_edges(sequence([("G5", 1), ("E5", 1), ("C5", 1), ("D5", 1), ("E5", 2)], 0.45, 0.12, (1.0, 0.2)))


# --- Footsteps, voices, fire -----------------------------------------------------

def step(seed, bright, thud):
    n = int(0.14 * RATE)
    raw = lowpass(noise(n, seed), bright)
    body = tone(thud, 0.14, 0.5, (1.0,), attack=0.002, release=0.12)
    return [0.6 * (r * math.exp(-30 * i / RATE) * 2 + b * math.exp(-25 * i / RATE)) for i, (r, b) in
            enumerate(zip(raw, body))]


def voice(f0, f1, seconds):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        env = min(1.0, i / (0.03 * RATE), (n - i) / (0.12 * RATE))
        # A buzzy source shaped by two fixed formants.
        out.append(0.3 * env * (math.sin(phase) + 0.5 * math.sin(3 * phase) + 0.3 * math.sin(5 * phase)))
    return lowpass(out, 0.25)


def stove_burn():
    n = int(2.0 * RATE)
    crackle = noise(n, 4242)
    rumble = lowpass(noise(n, 99), 0.01)
    out = []
    for i in range(n):
        pop = crackle[i] if (i * 7919) % 2203 < 40 else 0.0
        out.append(0.5 * (4.0 * rumble[i]) + 0.25 * pop)
    return out  # loops: no fade at the edges


SOUNDS = {
    "Music_LevelsA.wav": levels_a,
    "Music_LevelsB.wav": levels_b,
    "Music_LevelsDop.wav": levels_dop,
    "Music_FurnaceA.wav": furnace_a,
    "Music_FurnaceB.wav": furnace_b,
    "Music_FurnaceDop.wav": furnace_dop,
    "Music_Idle.wav": idle_tune,
    "Ambience_Wind.wav": wind,
    "Ambience_Drops.wav": drops,
    "Step_Stone1.wav": lambda: step(11, 0.3, 90),
    "Step_Stone2.wav": lambda: step(23, 0.35, 100),
    "Step_Metal1.wav": lambda: step(37, 0.8, 420),
    "Step_Metal2.wav": lambda: step(41, 0.85, 470),
    "Voice_Hm.wav": lambda: voice(150, 120, 0.4),
    "Voice_Ha.wav": lambda: voice(190, 230, 0.35),
    "Stove_Burn.wav": stove_burn,
}


# --- The menu's switches -----------------------------------------------------------

def switch(kind, on):
    img, d = canvas(120, 60)
    d.rounded_rectangle((2, 2, 117, 57), radius=12, fill=WOOD if on else STONE, outline=INK, width=OUTLINE)
    if kind:
        label(d, kind, (60, 20), 18, CREAM)
        label(d, "ON" if on else "OFF", (60, 42), 18, GLOW if on else STONE_LIGHT)
    return img


PICTURES = {
    # Wordless: each switch's name and state are labels in the player's language.
    "switch_on.png": lambda: switch("", True),
    "switch_off.png": lambda: switch("", False),
}
