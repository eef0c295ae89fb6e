#!/usr/bin/python3
"""Starts Debian's screen reader for a test: preferences from a scratch folder, a line-buffered
debug log, and blind to any other instance of it on the machine (the stock launcher refuses to
start beside another one of the same user, and its --replace kills that one).

Usage: orca_launcher.py <preferences folder> <debug log>
"""

import faulthandler
import runpy
import signal
import sys

prefs, log = sys.argv[1], sys.argv[2]
faulthandler.register(signal.SIGUSR1)  # SIGUSR1 prints every thread's stack, for a reader that hangs
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
scope = launcher["main"].__globals__
scope["otherOrcas"] = lambda: []
scope["setProcessName"] = lambda name: None  # keeps this process out of other instances' search

from orca import debug  # noqa: E402  (on the path once the launcher has run)

sys.argv = [sys.argv[0], "--user-prefs", prefs]
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log, "w", buffering=1)
sys.exit(scope["main"]())
