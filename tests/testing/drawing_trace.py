"""The drawing trace, as `yoxrender --trace` prints it: one JSON object per
line, a "paint" record and then one record per text output and per line, in
drawing order. The one reader of the trace for the Python tests, and the one
writer for the layout model, which prints traces in the same form.

A text record's "text" carries each drawn byte b as the character U+00bb.
"""

import json


def read_trace(text):
    """The records of a trace, in order. Raises ValueError
    (json.JSONDecodeError) on a line that is not one JSON object."""
    return [json.loads(line) for line in text.split("\n") if line.strip()]


def record_line(record):
    """One record as a line of the trace, without its line end."""
    return json.dumps(record, separators=(",", ":"))
