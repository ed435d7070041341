#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Another program of the same user gone wild on the single-instance socket, for the end-to-end
# tests: it connects again and again, never sends a byte and keeps every connection open; when
# it runs out of descriptors itself it lets its oldest ones go and goes on.
#
#   socketflood.py SOCKET_PATH SECONDS
#
# Prints the number of connections it made when the time is up.
import errno
import socket
import sys
import time

path, seconds = sys.argv[1], float(sys.argv[2])
held = []
made = 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    s = None
    try:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        s.connect(path)
        held.append(s)
        made += 1
    except OSError as error:
        if s is not None:
            s.close()
        if error.errno in (errno.EMFILE, errno.ENFILE):
            for old in held[:64]:
                old.close()
            del held[:64]
        else:
            # The socket's queue is full: try again at once, as a flood would.
            time.sleep(0.001)
print(made)
