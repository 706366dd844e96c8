"""Compact, readable JSON for authored content: short lists and small objects stay on
one line, everything else is indented by two spaces."""
import json

WIDTH = 110


def dumps(value, indent=0):
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= WIDTH or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, value):
    path.write_text(dumps(value) + "\n", encoding="utf-8")


if __name__ == "__main__":
    import pathlib
    import sys
    for name in sys.argv[1:]:
        p = pathlib.Path(name)
        write(p, json.loads(p.read_text(encoding="utf-8")))
