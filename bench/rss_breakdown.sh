#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a process's resident memory is, from /proc/PID/smaps: the mappings grouped by what they
# map (a library's code, data and relocation segments together; [heap]; [anon] for the other
# anonymous mappings: thread heaps, thread stacks, large blocks, Qt's shared-memory images), the
# largest first, each with its resident size, its proportional share (PSS: a page shared with
# other processes counts for each of them in part), its private pages, the pages it shares and
# its anonymous pages; then the totals by kind. Sizes in KB.
#
#   bash bench/rss_breakdown.sh PID [ROWS]        (ROWS: how many mappings to list, default 15)
#
# Shared pages are those another process maps too at the moment (the same libraries in another
# running Qt program); a library loaded by no other process shows them as private.
set -euo pipefail
pid=$1
rows=${2:-15}
awk -v rows="$rows" '
    /^[0-9a-f]+-[0-9a-f]+ / {
        name = "[anon]"
        if (NF >= 6) {
            name = $6
            for (i = 7; i <= NF; i++) name = name " " $i
            if (name ~ /^\//) { n = split(name, part, "/"); name = part[n] }
        }
        next
    }
    $1 == "Rss:" { rss[name] += $2; total["rss"] += $2; kind = (name ~ /^\[/) ? "anon" : "file"
                   bykind[kind] += $2 }
    $1 == "Pss:" { pss[name] += $2; total["pss"] += $2 }
    $1 == "Private_Clean:" || $1 == "Private_Dirty:" { priv[name] += $2; total["private"] += $2 }
    $1 == "Shared_Clean:" || $1 == "Shared_Dirty:" { shared[name] += $2; total["shared"] += $2 }
    $1 == "Anonymous:" { anon[name] += $2; total["anonymous"] += $2 }
    END {
        printf "  %-36s %8s %8s %8s %8s %8s\n", "mapping", "RSS", "PSS", "private", "shared", "anon"
        count = 0
        for (n in rss) order[++count] = n
        # Largest first (insertion sort: a few hundred names at most).
        for (i = 2; i <= count; i++) {
            v = order[i]
            for (j = i - 1; j >= 1 && rss[order[j]] < rss[v]; j--) order[j + 1] = order[j]
            order[j + 1] = v
        }
        for (i = 1; i <= count && i <= rows; i++) {
            n = order[i]
            printf "  %-36s %8d %8d %8d %8d %8d\n", substr(n, 1, 36), rss[n], pss[n], priv[n],
                shared[n], anon[n]
            shown += rss[n]
        }
        printf "  %-36s %8d\n", "(" (count - (rows < count ? rows : count)) " others)", total["rss"] - shown
        printf "  %-36s %8d %8d %8d %8d %8d\n", "total", total["rss"], total["pss"],
            total["private"], total["shared"], total["anonymous"]
        printf "  file-backed %d KB, anonymous mappings ([heap], [anon], [stack]) %d KB\n",
            bykind["file"], bykind["anon"]
    }
' "/proc/$pid/smaps"
