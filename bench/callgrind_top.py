#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The top entries of a callgrind profile, self and inclusive, and the instructions per tick.

    callgrind_top.py PROFILE [TICK_FUNCTION] [N]

Reads the profile itself (one event, Ir): a cost line after fn= is the function's own
cost, the line after calls= is what that call cost in all. Inclusive cost is the self cost
plus the calls to other functions; a recursive call (a function calling itself) is counted
once, at its outermost caller's side only.
"""
import collections
import re
import sys


def read(path):
    names = {"fn": {}, "ob": {}}
    ob = cob = ""
    self_cost = collections.Counter()
    call_cost = collections.Counter()
    calls = collections.Counter()
    total = 0
    fn = cfn = None
    pending_call = None
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            key, eq, value = line.partition("=")
            if eq and key in ("fn", "cfn", "cfi", "cfl", "fl", "fi", "fe", "ob", "cob", "calls"):
                if key in ("ob", "cob"):
                    m = re.match(r"\((\d+)\)(?: (.*))?", value)
                    if m and m.group(2) is not None:
                        names["ob"][m.group(1)] = m.group(2).rsplit("/", 1)[-1]
                    name = names["ob"].get(m.group(1), value) if m else value
                    if key == "ob":
                        ob = cob = name
                    else:
                        cob = name
                elif key in ("fn", "cfn"):
                    m = re.match(r"\((\d+)\)(?: (.*))?", value)
                    if m:
                        ident, name = m.group(1), m.group(2)
                        if name is not None:
                            names["fn"][ident] = name
                        name = names["fn"].get(ident, ident)
                    else:
                        name = value
                    # An address alone says little: name the library it lies in.
                    if name.startswith("0x"):
                        name = f"{name} in {ob if key == 'fn' else cob}"
                    if key == "fn":
                        fn = name
                        cob = ob
                    else:
                        cfn = name
                elif key == "calls":
                    pending_call = int(value.split()[0])
                continue
            if line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_call is not None:
                    if cfn != fn:
                        call_cost[fn] += cost
                    calls[cfn] += pending_call
                    pending_call = None
                else:
                    self_cost[fn] += cost
                    total += cost
    inclusive = collections.Counter({name: self_cost[name] + call_cost[name] for name in set(self_cost) | set(call_cost)})
    return total, self_cost, inclusive, calls


def short(name, width=110):
    return name if len(name) <= width else name[: width - 3] + "..."


def main():
    path = sys.argv[1]
    tick = sys.argv[2] if len(sys.argv) > 2 else "mofu::Back::Timer1_Timer()"
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    total, self_cost, inclusive, calls = read(path)
    ticks = calls.get(tick, 0)
    print(f"instructions: {total:,}; calls of {tick}: {ticks:,}"
          + (f"; instructions per tick: {total / ticks:,.0f}" if ticks else ""))
    for title, table in (("self", self_cost), ("inclusive", inclusive)):
        print(f"\n{title}:")
        print("| instructions | % | per tick | function |")
        print("|---:|---:|---:|---|")
        # Inclusive: what lies below the event loop, which holds everything.
        shown = [(name, cost) for name, cost in table.most_common() if title == "self" or cost < 0.9 * total]
        for name, cost in shown[:n]:
            per_tick = f"{cost / ticks:,.0f}" if ticks else ""
            print(f"| {cost:,} | {100 * cost / total:.1f} | {per_tick} | `{short(name)}` |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
