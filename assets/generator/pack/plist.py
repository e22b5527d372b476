"""XML property lists (the format of particle, Bezier-path and physics-body files)."""

from xml.sax.saxutils import escape


def dumps(value):
    """The value (dict, list, str, bool, int, float) as a complete XML plist document."""
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
    ]
    _write(value, 0, lines)
    lines.append("</plist>")
    return "\n".join(lines) + "\n"


def _write(value, depth, lines):
    pad = "    " * depth
    if isinstance(value, dict):
        lines.append(pad + "<dict>")
        for key in value:
            lines.append(pad + "    <key>" + escape(str(key)) + "</key>")
            _write(value[key], depth + 1, lines)
        lines.append(pad + "</dict>")
    elif isinstance(value, (list, tuple)):
        lines.append(pad + "<array>")
        for item in value:
            _write(item, depth + 1, lines)
        lines.append(pad + "</array>")
    elif isinstance(value, bool):
        lines.append(pad + ("<true/>" if value else "<false/>"))
    elif isinstance(value, int):
        lines.append(pad + "<integer>%d</integer>" % value)
    elif isinstance(value, float):
        lines.append(pad + "<real>" + number(value) + "</real>")
    else:
        lines.append(pad + "<string>" + escape(str(value)) + "</string>")


def number(value):
    """A float written without needless digits ('2', '0.5', '-1')."""
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def point(x, y):
    return "{%s,%s}" % (number(float(x)), number(float(y)))
