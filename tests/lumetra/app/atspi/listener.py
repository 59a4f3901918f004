# Listens on the accessibility bus as a screen reader does and prints, one line each, the focus
# and value events of one program:
#   focus<TAB>ROLE<TAB>NAME<TAB>VALUE<TAB>DESCRIPTION
#   value<TAB>ROLE<TAB>NAME<TAB>VALUE<TAB>DESCRIPTION
# First it prints "ready" once it listens.
#   /usr/bin/python3 listener.py PROGRAM_NAME
import sys

import pyatspi

program = sys.argv[1]


def line(kind, event):
    source = event.source
    try:
        if source.getApplication().name != program:
            return
        role, name, description = source.getRoleName(), source.name, source.description
    except Exception:
        return
    try:
        value = "%g" % source.queryValue().currentValue
    except Exception:
        value = ""
    print("\t".join([kind, role, name, value, description]), flush=True)


def on_event(event):
    if event.type.startswith("focus"):
        line("focus", event)
    elif event.type == "object:property-change:accessible-value":
        line("value", event)


pyatspi.Registry.registerEventListener(on_event, "focus:", "object:property-change:accessible-value")
print("ready", flush=True)
pyatspi.Registry.start()
