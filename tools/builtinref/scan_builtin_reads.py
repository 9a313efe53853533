#!/usr/bin/python3
"""What each built-in's code reads of its arguments, from a parse of the runner's sources.

usage: scan_builtin_reads.py <compile_commands.json> <source root> <output> [--jobs N] [--report]

Every translation unit under <source root> is parsed with libclang (Debian's python3-clang) with
the flags it is compiled with. A built-in is found by its registration row, an initialiser whose
first element is the built-in's name and which names a function of the built-in signature
(result, self, other, argc, args). What it reads is followed through its body: args[N], a getter
or helper that is handed args (and an index, or args + N), a loop bounded by a constant or by
argc, on through every function of the sources that it hands args to. The output is a C++
initialiser list of rows {"name", count, rest, "how"}: count is one more than the highest
argument position read (0: none), rest is true where the code reads as many as it is given (a
loop or an index bounded by argc, args handed on whole), and how names a read that the scan could
not follow (empty when it followed all). A name registered with two different bodies gets the
row of each, first as the sources give them; the reference tool takes the one that agrees in
both rows, and reports the rest.
"""

import argparse
import json
import os
import shlex
import sys
from concurrent.futures import ProcessPoolExecutor

import clang.cindex as ci

K = ci.CursorKind
# Kinds that libclang knows and these bindings do not (std::bit_cast, newer OpenMP forms).
for _id in range(1, 1000):
    try:
        K.from_id(_id)
    except ValueError:
        setattr(K, "KIND_%d" % _id, K(_id))
LIBCLANG = "/usr/lib/llvm-14/lib/libclang-14.so.1"
RESOURCE_DIR = "/usr/lib/llvm-14/lib/clang/14.0.6"

# The argument types a read is followed through.
ARGS_TYPES = ("RValue *", "const RValue *", "RValue *const", "const RValue *const")
TRANSPARENT = (K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR,
               K.CXX_CONST_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR)


def is_args_type(t):
    s = t.get_canonical().spelling.replace("struct ", "").replace("class ", "")
    return s in ARGS_TYPES or s.endswith(" RValue *") and "const" not in s.split("RValue")[0].replace("const ", "")


def builtin_signature(cursor):
    """A function whose parameters are the built-in's five."""
    params = list(cursor.get_arguments()) if cursor.kind in (K.FUNCTION_DECL, K.CXX_METHOD) else []
    if cursor.kind == K.FUNCTION_TEMPLATE:
        params = [c for c in cursor.get_children() if c.kind == K.PARM_DECL]
    if cursor.kind == K.LAMBDA_EXPR:
        params = [c for c in cursor.get_children() if c.kind == K.PARM_DECL]
    if len(params) != 5:
        return None
    types = [p.type.get_canonical().spelling for p in params]
    if "RValue" in types[0] and "PTObjectBase" in types[1] and types[3] == "int" and "RValue" in types[4]:
        return params
    return None


def key_of(cursor):
    if cursor is None:
        return None
    usr = cursor.get_usr()
    if usr:
        return usr
    loc = cursor.location
    return "%s:%d:%d" % (loc.file.name if loc.file else "?", loc.line, loc.column)


class Reads:
    """What a function reads of one pointer parameter: positions known, positions given by another
    parameter (its index, an offset), the rest (bounded by argc), reads not followed, and the calls
    of functions defined in another translation unit that it is handed on to (the callee, its
    parameter, the offset, the values of the caller's arguments), resolved when every unit is in."""

    def __init__(self):
        self.positions = set()
        self.by_param = set()
        self.upto = set()
        # Positions read only where a flag parameter is true (or false): (position, parameter, truth).
        self.guarded = set()
        # Reads under tests of count parameters: (where, guards). where is ("c", position),
        # ("p", parameter, offset) or, for a loop bounded by a parameter, ("u", parameter, start,
        # offset) as in upto; each guard (parameter, bound) says the read runs only while that
        # parameter is at least bound, ("c", n) or ("p", parameter, offset).
        self.counted = set()
        self.rest = False
        self.unfollowed = set()
        self.calls = []

    def merge(self, other, offset, actuals):
        """other's reads, the callee's, seen from a caller that passes args + offset and whose
        argument values are actuals."""
        for p in other.positions:
            self.positions.add(p + offset)
        for (p, q, truth) in other.guarded:
            flag = actuals[q] if q < len(actuals) else Value("unknown")
            if flag.kind == "const" and len(flag.values) == 1:
                if bool(next(iter(flag.values))) == truth:
                    self.positions.add(p + offset)
            elif flag.kind == "param":
                self.guarded.add((p + offset, flag.param, truth))
            else:
                self.positions.add(p + offset)
        self.rest |= other.rest
        self.unfollowed |= other.unfollowed
        for (q, add) in other.by_param:
            if q >= len(actuals):
                self.unfollowed.add("index from an argument not passed")
                continue
            value = actuals[q].copy()
            value.shift(offset + add)
            self.absorb(value)
        for (q, start, bound) in other.upto:
            if q >= len(actuals):
                self.unfollowed.add("bound from an argument not passed")
                continue
            value = actuals[q].copy()
            if value.kind == "const":
                for last in value.values:
                    self.positions.update(range(start + offset, last + bound + offset))
            elif value.kind == "param":
                self.upto.add((value.param, start + offset, bound + value.offset + offset))
            elif value.kind == "rest":
                self.rest = True
            else:
                self.unfollowed.add(value.why or "loop bound")
        for (where, guards) in other.counted:
            kept = substitute_guards(guards, actuals)
            if kept is None:
                continue
            for spot in substitute_where(where, offset, actuals, self):
                if kept:
                    self.counted.add((spot, kept))
                elif spot[0] == "c":
                    self.positions.add(spot[1])
                elif spot[0] == "u":
                    self.upto.add((spot[1], spot[2], spot[3]))
                else:
                    self.by_param.add((spot[1], spot[2]))
        for (usr, position, add, values, guard, counts) in other.calls:
            if counts:
                counts = substitute_guards(counts, actuals)
                if counts is None:
                    continue
            if guard is not None:
                flag = actuals[guard[0]] if guard[0] < len(actuals) else Value("unknown")
                if flag.kind == "const" and len(flag.values) == 1:
                    if bool(next(iter(flag.values))) != guard[1]:
                        continue
                    guard = None
                elif flag.kind == "param":
                    guard = (flag.param, guard[1])
                else:
                    guard = None
            self.calls.append((usr, position, add + offset, [substitute(v, actuals) for v in values], guard, counts))

    def count(self, guards):
        """These reads as reads under guards: they run only while the guards hold."""
        guards = tuple(guards)
        for p in self.positions | {p for (p, _, _) in self.guarded}:
            self.counted.add((("c", p), guards))
        for (q, add) in self.by_param:
            self.counted.add((("p", q, add), guards))
        for (q, start, bound) in self.upto:
            self.counted.add((("u", q, start, bound), guards))
        self.counted = {(where, tuple(sorted(set(inner) | set(guards)))) for (where, inner) in self.counted}
        self.calls = [(u, p, o, v, g, tuple(sorted(set(c or ()) | set(guards)))) for (u, p, o, v, g, c) in self.calls]
        self.positions, self.guarded, self.by_param, self.upto = set(), set(), set(), set()

    def absorb(self, value):
        if value.kind == "const":
            for v in value.values:
                if v < 0:
                    self.unfollowed.add("negative position")
                else:
                    self.positions.add(v)
        elif value.kind == "param":
            self.by_param.add((value.param, value.offset))
        elif value.kind == "upto":
            self.upto.add((value.param, value.start, value.offset))
        elif value.kind == "rest":
            self.rest = True
        else:
            self.unfollowed.add(value.why)

    def to_json(self):
        return {"positions": sorted(self.positions), "by_param": sorted(self.by_param), "upto": sorted(self.upto),
                "guarded": sorted(self.guarded),
                "counted": sorted([list(w), [[c, list(b)] for (c, b) in g]] for (w, g) in self.counted),
                "rest": self.rest,
                "unfollowed": sorted(self.unfollowed),
                "calls": [[u, p, o, [v.to_json() for v in vals], g, [[n, list(b)] for (n, b) in c or ()]]
                          for (u, p, o, vals, g, c) in self.calls]}

    @staticmethod
    def from_json(d):
        r = Reads()
        r.positions = set(d["positions"])
        r.by_param = set(tuple(x) for x in d["by_param"])
        r.upto = set(tuple(x) for x in d["upto"])
        r.guarded = set(tuple(x) for x in d["guarded"])
        r.counted = {(tuple(w), tuple((c, tuple(b)) for (c, b) in g)) for (w, g) in d["counted"]}
        r.rest = d["rest"]
        r.unfollowed = set(d["unfollowed"])
        r.calls = [(u, p, o, [Value.from_json(v) for v in vals], tuple(g) if g else None,
                    tuple((n, tuple(b)) for (n, b) in c))
                   for (u, p, o, vals, g, c) in d["calls"]]
        return r


def substitute(value, actuals):
    """A callee's argument value as its caller sees it."""
    if value.kind not in ("param", "upto"):
        return value.copy()
    if value.param >= len(actuals):
        return Value("unknown", why="index from an argument not passed")
    v = actuals[value.param].copy()
    if value.kind == "param":
        v.shift(value.offset)
        return v
    # A loop counter bounded by that argument.
    if v.kind == "const":
        return Value("const", [i for b in v.values for i in range(value.start, b + value.offset)])
    if v.kind == "param":
        return Value("upto", param=v.param, offset=v.offset + value.offset, start=value.start)
    return v


def substitute_bound(bound, actuals):
    """A guard's bound as the caller sees it: ("c", n), ("p", parameter, offset), or None."""
    if bound[0] == "c":
        return bound
    if bound[1] >= len(actuals):
        return None
    v = actuals[bound[1]]
    if v.kind == "const" and v.values:
        return ("c", min(v.values) + bound[2])
    if v.kind == "param":
        return ("p", v.param, v.offset + bound[2])
    return None


def substitute_guard(count, bound, actuals):
    """A callee's guard (its parameter count is at least bound) in the caller's terms: the guard
    on the caller's parameter, or "always", "never" or "unknown" where the caller passes a count
    that is not its own parameter."""
    if count >= len(actuals):
        return "unknown"
    v = actuals[count]
    b = substitute_bound(bound, actuals)
    if b is None:
        return "unknown"
    if v.kind == "param":
        if b[0] == "c":
            return (v.param, ("c", b[1] - v.offset))
        return (v.param, ("p", b[1], b[2] - v.offset))
    if v.kind == "const" and v.values and b[0] == "c":
        if all(x >= b[1] for x in v.values):
            return "always"
        if all(x < b[1] for x in v.values):
            return "never"
    return "unknown"


def substitute_guards(guards, actuals):
    """A callee's guards in the caller's terms, sorted, without those that always hold or cannot
    be followed; None where one never holds, so that what they guard is never read."""
    kept = []
    for (count, bound) in guards:
        held = substitute_guard(count, bound, actuals)
        if held == "never":
            return None
        if held not in ("always", "unknown"):
            kept.append(held)
    return tuple(sorted(kept))


def substitute_where(where, offset, actuals, reads):
    """The caller's positions of a callee's read at where, for args + offset."""
    if where[0] == "c":
        return [("c", where[1] + offset)]
    if where[1] >= len(actuals):
        reads.unfollowed.add("index from an argument not passed")
        return []
    v = actuals[where[1]]
    if where[0] == "u":
        # A loop up to that argument: every position below it, or a loop up to the caller's own.
        start, bound = where[2], where[3]
        if v.kind == "const":
            return [("c", p) for last in v.values for p in range(start + offset, last + bound + offset)]
        if v.kind == "param":
            return [("u", v.param, start + offset, bound + v.offset + offset)]
        if v.kind == "rest":
            reads.rest = True
            return []
        reads.unfollowed.add(v.why or "loop bound")
        return []
    if v.kind == "const":
        return [("c", x + where[2] + offset) for x in v.values]
    if v.kind == "param":
        return [("p", v.param, v.offset + where[2] + offset)]
    if v.kind in ("upto", "rest"):
        reads.rest = True
        return []
    reads.unfollowed.add(v.why or "index")
    return []


class Value:
    """An index expression's value: constants, a parameter of the function plus an offset, bounded
    by argc (rest), or not known."""

    def __init__(self, kind, values=(), param=None, offset=0, why="", start=0):
        self.kind = kind
        self.values = set(values)
        self.param = param
        self.offset = offset
        self.why = why
        self.start = start

    def copy(self):
        return Value(self.kind, self.values, self.param, self.offset, self.why, self.start)

    def to_json(self):
        return [self.kind, sorted(self.values), self.param, self.offset, self.why, self.start]

    @staticmethod
    def from_json(d):
        return Value(d[0], d[1], d[2], d[3], d[4], d[5])

    def shift(self, n):
        if self.kind == "const":
            self.values = {v + n for v in self.values}
        elif self.kind == "param":
            self.offset += n
        elif self.kind == "upto":
            self.offset += n
            self.start += n


def strip(c):
    while c.kind in TRANSPARENT:
        kids = [k for k in c.get_children() if k.kind != K.TYPE_REF and k.kind != K.NAMESPACE_REF and
                k.kind != K.TEMPLATE_REF]
        if len(kids) != 1:
            break
        c = kids[0]
    return c


def tokens_of(c):
    return [t.spelling for t in c.get_tokens()]


def binary_op(c):
    kids = list(c.get_children())
    if len(kids) != 2:
        return None
    left_end = kids[0].extent.end.offset
    for t in c.get_tokens():
        if t.extent.start.offset >= left_end:
            return t.spelling
    return None


class FunctionScan:
    """The reads of one function's pointer parameters, with the calls they are handed on to."""

    def __init__(self, func, scanner, bindings=None):
        self.func = func
        self.scanner = scanner
        # A template's parameters as the registration row gives them: a Value, or a function
        # (cursor, its own bindings).
        self.bindings = bindings or {}
        self.params = [c for c in func.get_children() if c.kind == K.PARM_DECL]
        self.param_keys = {key_of(p): i for i, p in enumerate(self.params)}
        self.parents = {}
        self.body = None
        for c in func.get_children():
            if c.kind == K.COMPOUND_STMT:
                self.body = c
        if self.body is not None:
            # A constructor's member initialisers stand beside its body: walk the whole function.
            self.index(func, None)
            self.body = func

    def index(self, node, parent):
        self.parents[node.hash] = parent
        for k in node.get_children():
            self.index(k, node)

    def parent(self, node):
        return self.parents.get(node.hash)

    def argc_index(self):
        for i, p in enumerate(self.params):
            if p.type.get_canonical().spelling in ("int", "int32_t") and p.spelling in ("argc", "argumentCount", "count"):
                return i
        return None

    # ---- values ----

    def evaluate(self, e, depth=0):
        e = strip(e)
        if depth > 12:
            return Value("unknown", why="index too deep")
        if e.kind == K.INTEGER_LITERAL:
            toks = tokens_of(e)
            try:
                return Value("const", [int(toks[0].rstrip("uUlL"), 0)])
            except (ValueError, IndexError):
                return Value("unknown", why="integer literal")
        if e.kind == K.DECL_REF_EXPR:
            ref = e.referenced
            if ref is None:
                return Value("unknown", why="unresolved name")
            if ref.kind == K.PARM_DECL and key_of(ref) in self.param_keys:
                return Value("param", param=self.param_keys[key_of(ref)])
            if ref.kind == K.ENUM_CONSTANT_DECL:
                return Value("const", [ref.enum_value])
            if ref.kind == K.VAR_DECL:
                return self.evaluate_var(ref, e, depth)
            if ref.kind == K.TEMPLATE_NON_TYPE_PARAMETER:
                bound = self.bindings.get(key_of(ref))
                if isinstance(bound, Value):
                    return bound.copy()
                return Value("unknown", why="template parameter " + ref.spelling)
            return Value("unknown", why="name " + ref.spelling)
        if e.kind == K.BINARY_OPERATOR:
            kids = list(e.get_children())
            op = binary_op(e)
            a, b = self.evaluate(kids[0], depth + 1), self.evaluate(kids[1], depth + 1)
            if op in ("+", "-") and a.kind == "const" and b.kind == "const":
                return Value("const", [x + y if op == "+" else x - y for x in a.values for y in b.values])
            if op == "*" and a.kind == "const" and b.kind == "const":
                return Value("const", [x * y for x in a.values for y in b.values])
            if op in ("+", "-") and a.kind == "param" and b.kind == "const" and len(b.values) == 1:
                a.shift(next(iter(b.values)) * (1 if op == "+" else -1))
                return a
            if op == "+" and b.kind == "param" and a.kind == "const" and len(a.values) == 1:
                b.shift(next(iter(a.values)))
                return b
            if op in ("+", "-") and a.kind == "upto" and b.kind == "const" and len(b.values) == 1:
                a.shift(next(iter(b.values)) * (1 if op == "+" else -1))
                return a
            if "rest" in (a.kind, b.kind) and "unknown" not in (a.kind, b.kind):
                return Value("rest")
            return a if a.kind == "unknown" else (b if b.kind == "unknown" else Value("unknown", why="index arithmetic"))
        if e.kind == K.CXX_BOOL_LITERAL_EXPR:
            return Value("const", [1 if tokens_of(e)[:1] == ["true"] else 0])
        if e.kind == K.CONDITIONAL_OPERATOR:
            kids = list(e.get_children())
            a, b = self.evaluate(kids[1], depth + 1), self.evaluate(kids[2], depth + 1)
            if a.kind == "const" and b.kind == "const":
                return Value("const", a.values | b.values)
            return a if a.kind != "const" else b
        return Value("unknown", why="index " + e.kind.name.lower())

    def evaluate_var(self, var, use, depth):
        # A loop counter: its bound decides.
        loop = self.loop_of(var)
        if loop is not None:
            return self.loop_range(loop, var, depth)
        init = [k for k in var.get_children() if k.kind not in (K.TYPE_REF, K.NAMESPACE_REF, K.TEMPLATE_REF)]
        const = var.type.is_const_qualified() or "constexpr" in tokens_of(var)[:3]
        if init and (const or self.assigned_once(var)):
            v = self.evaluate(init[-1], depth + 1)
            return v
        if const and not init:
            return Value("unknown", why="constant without value " + var.spelling)
        return self.evaluate_assigned(var, depth)

    def assigned_once(self, var):
        """A local whose only write is its initialiser."""
        vkey = key_of(var)
        if self.body is None:
            return False
        for c in self.body.walk_preorder():
            if c.kind == K.DECL_REF_EXPR and c.referenced is not None and key_of(c.referenced) == vkey:
                p = self.parent(c)
                while p is not None and p.kind in TRANSPARENT:
                    p = self.parent(p)
                if p is not None and p.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR, K.UNARY_OPERATOR):
                    if p.kind == K.BINARY_OPERATOR and binary_op(p) != "=":
                        continue
                    if p.kind == K.UNARY_OPERATOR and not any(t in ("++", "--") for t in tokens_of(p)):
                        continue
                    kids = list(p.get_children())
                    if kids and strip(kids[0]).hash == c.hash or p.kind == K.UNARY_OPERATOR:
                        return False
        return True

    def evaluate_assigned(self, var, depth):
        """A local written more than once: every value written to it."""
        vkey = key_of(var)
        values = []
        init = [k for k in var.get_children() if k.kind not in (K.TYPE_REF, K.NAMESPACE_REF, K.TEMPLATE_REF)]
        if init:
            values.append(self.evaluate(init[-1], depth + 1))
        for c in self.body.walk_preorder():
            if c.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR, K.UNARY_OPERATOR):
                kids = list(c.get_children())
                if not kids:
                    continue
                lhs = strip(kids[0])
                if lhs.kind != K.DECL_REF_EXPR or lhs.referenced is None or key_of(lhs.referenced) != vkey:
                    continue
                if c.kind == K.BINARY_OPERATOR and binary_op(c) == "=":
                    values.append(self.evaluate(kids[1], depth + 1))
                elif c.kind != K.BINARY_OPERATOR:
                    return Value("unknown", why="counter " + var.spelling + " outside a loop")
        if values and all(v.kind == "const" for v in values):
            return Value("const", set().union(*(v.values for v in values)))
        if values and all(v.kind in ("const", "rest") for v in values):
            return Value("rest")
        return Value("unknown", why="variable " + var.spelling)

    def loop_of(self, var):
        p = self.parents.get(var.hash)
        while p is not None and p.kind == K.DECL_STMT:
            q = self.parent(p)
            if q is not None and q.kind == K.FOR_STMT:
                return q
            p = q
        return None

    def loop_range(self, loop, var, depth):
        kids = list(loop.get_children())
        init = [k for k in var.get_children() if k.kind not in (K.TYPE_REF, K.NAMESPACE_REF, K.TEMPLATE_REF)]
        start = self.evaluate(init[-1], depth + 1) if init else Value("unknown", why="loop start")
        cond = kids[1] if len(kids) > 1 else None
        if cond is None or strip(cond).kind != K.BINARY_OPERATOR:
            return Value("unknown", why="loop condition")
        cond = strip(cond)
        op = binary_op(cond)
        ck = list(cond.get_children())
        left = strip(ck[0])
        ahead = 0  # i + ahead < bound
        if left.kind == K.BINARY_OPERATOR and binary_op(left) == "+":
            lk = list(left.get_children())
            add = self.evaluate(lk[1], depth + 1)
            if add.kind == "const" and len(add.values) == 1:
                ahead = next(iter(add.values))
                left = strip(lk[0])
        if left.kind != K.DECL_REF_EXPR or left.referenced is None or key_of(left.referenced) != key_of(var):
            return Value("unknown", why="loop condition")
        bound = self.evaluate(ck[1], depth + 1)
        bound.shift(-ahead)
        if bound.kind == "param" and start.kind == "const" and len(start.values) == 1 and op in ("<", "!=", "<="):
            bound.offset += ahead  # the highest position read is i + ahead
            return Value("upto", param=bound.param, offset=bound.offset + (1 if op == "<=" else 0),
                         start=next(iter(start.values)))
        if bound.kind == "rest":
            return Value("rest")
        if bound.kind == "const" and start.kind == "const" and len(bound.values) == 1:
            b = next(iter(bound.values))
            last = b - 1 if op in ("<", "!=") else (b if op == "<=" else None)
            if last is None:
                return Value("unknown", why="loop condition " + op)
            return Value("const", range(min(start.values), last + 1))
        if bound.kind == "unknown":
            return bound
        return Value("unknown", why="loop bound")

    # ---- reads of a pointer parameter ----

    def reads_of_param(self, index):
        reads = Reads()
        if self.body is None:
            reads.unfollowed.add("no body")
            return reads
        self.reads_of_decl(self.params[index], 0, reads, set())
        return reads

    def guard(self, node):
        """The innermost flag parameter that decides whether node runs: (parameter, truth)."""
        child, p = node, self.parent(node)
        while p is not None:
            if p.kind in (K.CONDITIONAL_OPERATOR, K.IF_STMT):
                kids = list(p.get_children())
                branch = next((i for i, k in enumerate(kids) if k.hash == child.hash), None)
                if branch in (1, 2) and len(kids) >= 2:
                    cond, truth = strip(kids[0]), branch == 1
                    if cond.kind == K.UNARY_OPERATOR and tokens_of(cond)[:1] == ["!"]:
                        cond, truth = strip(list(cond.get_children())[0]), not truth
                    if cond.kind == K.DECL_REF_EXPR and cond.referenced is not None and \
                            key_of(cond.referenced) in self.param_keys and \
                            cond.referenced.type.get_canonical().kind == ci.TypeKind.BOOL:
                        return self.param_keys[key_of(cond.referenced)], truth
            child, p = p, self.parent(p)
        return None

    def reads_of_decl(self, decl, offset, reads, seen):
        dkey = key_of(decl)
        if dkey in seen:
            return
        seen.add(dkey)
        for c in self.body.walk_preorder():
            if c.kind == K.DECL_REF_EXPR and c.referenced is not None and key_of(c.referenced) == dkey:
                flag = self.guard(c)
                counts = self.count_guards(c)
                if flag is None and not counts:
                    self.use(c, offset, reads, seen)
                    continue
                local = Reads()
                self.use(c, offset, local, seen)
                if flag is not None:
                    local.guarded |= {(pos, flag[0], flag[1]) for pos in local.positions}
                    local.positions = set()
                    local.calls = [(u, p, o, v, g or flag, n) for (u, p, o, v, g, n) in local.calls]
                if counts:
                    local.count(counts)
                reads.merge(local, 0, [Value("param", param=i) for i in range(len(self.params))])

    def count_guards(self, node):
        """The tests of count parameters that decide whether node runs, as guards (parameter,
        bound): the branch of a condition or of && and || that holds node, and an earlier
        statement of a block around it that returns when its condition holds."""
        guards = []
        child, p = node, self.parent(node)
        while p is not None:
            kids = list(p.get_children())
            at = next((i for i, k in enumerate(kids) if k.hash == child.hash), None)
            if p.kind == K.CONDITIONAL_OPERATOR and at in (1, 2) and len(kids) == 3:
                guards += self.condition_guards(kids[0], at == 1)
            elif p.kind == K.IF_STMT and at in (1, 2) and len(kids) in (2, 3) and kids[0].kind.is_expression():
                guards += self.condition_guards(kids[0], at == 1)
            elif p.kind == K.BINARY_OPERATOR and at == 1 and binary_op(p) in ("&&", "||"):
                guards += self.condition_guards(kids[0], binary_op(p) == "&&")
            elif p.kind == K.COMPOUND_STMT and at is not None:
                for earlier in kids[:at]:
                    parts = list(earlier.get_children()) if earlier.kind == K.IF_STMT else []
                    if len(parts) == 2 and parts[0].kind.is_expression() and returns(parts[1]):
                        guards += self.condition_guards(parts[0], False)
            child, p = p, self.parent(p)
        return guards

    def condition_guards(self, cond, truth):
        """What a condition's holding (truth) or failing tells of the function's parameters: the
        guards (parameter, bound) for each parameter it shows to be at least a bound."""
        c = strip(cond)
        if c.kind == K.UNARY_OPERATOR and tokens_of(c)[:1] == ["!"]:
            kids = list(c.get_children())
            return self.condition_guards(kids[0], not truth) if kids else []
        if c.kind == K.CALL_EXPR:
            return self.call_guards(c) if truth else []
        if c.kind != K.BINARY_OPERATOR:
            return []
        op = binary_op(c)
        kids = list(c.get_children())
        if op == "&&":
            return self.condition_guards(kids[0], True) + self.condition_guards(kids[1], True) if truth else []
        if op == "||":
            return [] if truth else self.condition_guards(kids[0], False) + self.condition_guards(kids[1], False)
        a, b = kids
        # Each fact (x, y, k): x >= y + k.
        facts = {True: {"<": [(b, a, 1)], "<=": [(b, a, 0)], ">": [(a, b, 1)], ">=": [(a, b, 0)],
                        "==": [(a, b, 0), (b, a, 0)]},
                 False: {"<": [(a, b, 0)], "<=": [(a, b, 1)], ">": [(b, a, 0)], ">=": [(b, a, 1)],
                         "!=": [(a, b, 0), (b, a, 0)]}}[truth].get(op, [])
        if (op == "==" and not truth) or (op == "!=" and truth):
            # A count is never negative: one that is not 0 is at least 1.
            facts = facts + [(x, y, 1) for (x, y) in ((a, b), (b, a)) if self.is_count(x) and self.is_zero(y)]
        guards = []
        for (x, y, k) in facts:
            x = strip(x)
            if x.kind != K.DECL_REF_EXPR or x.referenced is None or key_of(x.referenced) not in self.param_keys:
                continue
            bound = self.evaluate(y)
            if bound.kind == "const" and bound.values:
                guards.append((self.param_keys[key_of(x.referenced)], ("c", min(bound.values) + k)))
            elif bound.kind == "param":
                guards.append((self.param_keys[key_of(x.referenced)], ("p", bound.param, bound.offset + k)))
        return guards

    def is_count(self, e):
        e = strip(e)
        count = self.argc_index()
        return count is not None and e.kind == K.DECL_REF_EXPR and e.referenced is not None and \
            self.param_keys.get(key_of(e.referenced)) == count

    def is_zero(self, e):
        v = self.evaluate(e)
        return v.kind == "const" and v.values == {0}

    def call_guards(self, call):
        """What a true result of a call of a helper of the sources shows of this function's
        parameters: the helper's own guards (true_guards) put in terms of the actual arguments."""
        callee = call.referenced
        if callee is None or callee.kind not in (K.FUNCTION_DECL, K.CXX_METHOD):
            return []
        definition = callee.get_definition()
        if definition is None or not in_sources(definition) or \
                definition.result_type.get_canonical().kind != ci.TypeKind.BOOL:
            return []
        inner = true_guards(definition, self.scanner)
        actuals = list(call.get_children())[1:]
        guards = []
        for (param, bound) in inner or ():
            if param >= len(actuals):
                continue
            v = self.evaluate(actuals[param])
            if v.kind != "param":
                continue
            # The helper's parameter is this one plus v.offset.
            if bound[0] == "c":
                guards.append((v.param, ("c", bound[1] - v.offset)))
                continue
            if bound[1] >= len(actuals):
                continue
            w = self.evaluate(actuals[bound[1]])
            if w.kind == "const" and w.values:
                guards.append((v.param, ("c", min(w.values) + bound[2] - v.offset)))
            elif w.kind == "param":
                guards.append((v.param, ("p", w.param, w.offset + bound[2] - v.offset)))
        return guards

    def true_guards(self):
        """The guards that hold wherever this function returns a value that may be true (a return
        of false aside): what its true result shows of its parameters. None: no return gives true."""
        found = []
        for r in self.body.walk_preorder():
            if r.kind != K.RETURN_STMT or self.in_lambda(r):
                continue
            kids = list(r.get_children())
            if len(kids) != 1:
                return []
            e = strip(kids[0])
            if e.kind == K.CXX_BOOL_LITERAL_EXPR and tokens_of(e)[:1] == ["false"]:
                continue
            guards = self.count_guards(r)
            if e.kind != K.CXX_BOOL_LITERAL_EXPR:
                guards += self.condition_guards(e, True)
            found.append(guards)
        if not found:
            return None
        # A guard holds on every path when each path has it; of lower bounds by constants on one
        # parameter, the least.
        common = []
        for (param, bound) in sorted(set(found[0])):
            if bound[0] == "p":
                if all((param, bound) in g for g in found[1:]):
                    common.append((param, bound))
                continue
            lows = [min([b[1] for (q, b) in g if q == param and b[0] == "c"], default=None) for g in found]
            if None not in lows and (param, ("c", min(lows))) not in common:
                common.append((param, ("c", min(lows))))
        return common

    def in_lambda(self, node):
        p = self.parent(node)
        while p is not None and p.hash != self.func.hash:
            if p.kind == K.LAMBDA_EXPR:
                return True
            p = self.parent(p)
        return False

    def use(self, ref, offset, reads, seen):
        node = ref
        p = self.parent(node)
        while True:
            while p is not None and p.kind in TRANSPARENT:
                node, p = p, self.parent(p)
            if p is None:
                reads.unfollowed.add("args in a statement")
                return
            if p.kind == K.CONDITIONAL_OPERATOR and list(p.get_children())[0].hash != node.hash:
                node, p = p, self.parent(p)  # either branch's pointer flows on
                continue
            if p.kind == K.BINARY_OPERATOR and binary_op(p) in ("+", "-"):
                kids = list(p.get_children())
                other = kids[1] if strip(kids[0]).hash == node.hash or kids[0].hash == node.hash else kids[0]
                v = self.evaluate(other)
                if v.kind != "const" or len(v.values) != 1:
                    if v.kind == "rest":
                        reads.rest = True
                        return
                    reads.unfollowed.add("args offset: " + v.why)
                    return
                offset += next(iter(v.values)) * (1 if binary_op(p) == "+" else -1)
                node, p = p, self.parent(p)
                continue
            break
        if p.kind == K.ARRAY_SUBSCRIPT_EXPR:
            kids = list(p.get_children())
            if strip(kids[0]).hash == node.hash or kids[0].hash == node.hash:
                v = self.evaluate(kids[1])
                v.shift(offset)
                reads.absorb(v)
                return
        if p.kind == K.UNARY_OPERATOR and tokens_of(p)[:1] == ["*"]:
            reads.positions.add(offset)
            return
        if p.kind == K.MEMBER_REF_EXPR:
            reads.positions.add(offset)
            return
        if p.kind in (K.BINARY_OPERATOR,) and binary_op(p) in ("==", "!=", "<", ">", "<=", ">=", "&&", "||"):
            return  # compared or tested for null, not read
        if p.kind == K.UNARY_OPERATOR and tokens_of(p)[:1] == ["!"]:
            return
        if p.kind in (K.CALL_EXPR,):
            self.call_use(p, node, offset, reads)
            return
        if p.kind == K.VAR_DECL and is_args_type(p.type):
            self.reads_of_decl(p, offset, reads, seen)
            return
        if p.kind == K.RETURN_STMT:
            reads.unfollowed.add("args returned")
            return
        reads.unfollowed.add("args in " + p.kind.name.lower())

    def call_use(self, call, node, offset, reads):
        kids = list(call.get_children())
        callee = call.referenced
        bindings = {}
        if kids and (callee is None or callee.kind == K.TEMPLATE_NON_TYPE_PARAMETER):
            # A call through a template parameter: the function the row binds to it.
            head = strip(kids[0])
            ref = head.referenced if head.kind == K.DECL_REF_EXPR else callee
            bound = self.bindings.get(key_of(ref)) if ref is not None else None
            if isinstance(bound, tuple):
                callee, bindings = bound
        elif kids:
            named = function_ref(kids[0], self)
            if named is not None and named[0].kind == K.FUNCTION_TEMPLATE:
                callee, bindings = named
        # A constructor's call has no callee among its children.
        actuals = kids if callee is not None and callee.kind == K.CONSTRUCTOR else kids[1:]
        position = None
        for i, a in enumerate(actuals):
            if a.hash == node.hash or strip(a).hash == node.hash:
                position = i
        if position is None or callee is None:
            reads.unfollowed.add("call of " + (call.spelling or "a function value"))
            return
        values = [self.evaluate(a) if is_index_type(a.type) else Value("unknown", why="not an index")
                  for a in actuals]
        definition = callee.get_definition() or (callee if is_defined(callee) else None)
        if definition is not None and in_sources(definition):
            summary = self.scanner.summary(definition, position, bindings)
            if summary is None:
                reads.unfollowed.add("call of " + callee.spelling)
                return
            reads.merge(summary, offset, values)
            return
        usr = key_of(callee)
        if definition is None and in_sources(callee):
            reads.calls.append((usr, position, offset, values, None, ()))
            return
        reads.unfollowed.add("call of " + callee.spelling)


def true_guards(definition, scanner):
    """FunctionScan.true_guards of a helper, once per helper while a scanner lasts."""
    usr = key_of(definition)
    cache = scanner.true_guards if scanner is not None else {}
    if usr in cache:
        return cache[usr]
    cache[usr] = []  # a helper that calls itself shows nothing through that call
    scan = FunctionScan(definition, scanner)
    cache[usr] = scan.true_guards() if scan.body is not None else []
    return cache[usr]


def returns(statement):
    """A statement that ends in a return: a return, or a block whose last statement is one."""
    if statement.kind == K.RETURN_STMT:
        return True
    if statement.kind == K.COMPOUND_STMT:
        kids = list(statement.get_children())
        return bool(kids) and kids[-1].kind == K.RETURN_STMT
    return False


def is_index_type(t):
    return t.get_canonical().kind in (ci.TypeKind.BOOL, ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG,
                                      ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG, ci.TypeKind.SHORT,
                                      ci.TypeKind.USHORT)


def in_sources(cursor):
    f = cursor.location.file
    return f is not None and os.path.realpath(f.name).startswith(SOURCE_ROOT)


def args_params(cursor):
    """The positions of a function's parameters that point at argument values."""
    params = [c for c in cursor.get_children() if c.kind == K.PARM_DECL]
    return [i for i, p in enumerate(params) if is_args_type(p.type)]


class Scanner:
    """The summaries of one translation unit's functions, each parameter once."""

    def __init__(self):
        self.cache = {}
        self.active = set()
        self.true_guards = {}

    def summary(self, definition, position, bindings=None):
        usr = key_of(definition)
        memo = (usr, position, binding_key(bindings))
        if memo in self.cache:
            return self.cache[memo]
        if memo in self.active:
            return Reads()  # a recursive call reads nothing its first pass does not
        self.active.add(memo)
        scan = FunctionScan(definition, self, bindings)
        if position >= len(scan.params):
            r = None
        elif not is_args_type(scan.params[position].type):
            r = Reads()
            r.unfollowed.add("args passed as " + scan.params[position].type.spelling)
        else:
            r = scan.reads_of_param(position)
        self.active.discard(memo)
        self.cache[memo] = r
        return r


def compile_args(entry):
    if "arguments" in entry:
        args = list(entry["arguments"])[1:]
    else:
        args = shlex.split(entry["command"])[1:]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a.startswith("-fsanitize") or a == "-Werror" or a.startswith("-fprofile") or a == entry["file"]:
            continue
        out.append(a)
    return out + ["-resource-dir", RESOURCE_DIR, "-Wno-everything"]


_overloaded_count = None
_overloaded_decl = None


def overloaded(cursor):
    global _overloaded_count, _overloaded_decl
    if _overloaded_count is None:
        lib = ci.conf.lib
        _overloaded_count, _overloaded_decl = lib.clang_getNumOverloadedDecls, lib.clang_getOverloadedDecl
    return [_overloaded_decl(cursor, i) for i in range(_overloaded_count(cursor))]


def is_defined(cursor):
    return any(c.kind == K.COMPOUND_STMT for c in cursor.get_children())


def binding_key(bindings):
    if not bindings:
        return ""
    parts = []
    for k in sorted(bindings):
        v = bindings[k]
        if isinstance(v, Value):
            parts.append("%s=%s" % (k, v.to_json()))
        else:
            parts.append("%s=%s(%s)" % (k, key_of(v[0]), binding_key(v[1])))
    return ";".join(parts)


def template_parameters(template):
    return [c for c in template.get_children()
            if c.kind in (K.TEMPLATE_NON_TYPE_PARAMETER, K.TEMPLATE_TYPE_PARAMETER, K.TEMPLATE_TEMPLATE_PARAMETER)]


def function_ref(expr, context=None):
    """The function an expression names, if it names one: (cursor, template bindings); a lambda
    is its own cursor."""
    e = strip(expr)
    if e.kind == K.LAMBDA_EXPR:
        return e, {}
    if e.kind == K.UNARY_OPERATOR and tokens_of(e)[:1] == ["&"]:
        kids = list(e.get_children())
        if kids:
            e = strip(kids[0])
    if e.kind != K.DECL_REF_EXPR:
        return None
    kids = list(e.get_children())
    if kids and kids[0].kind == K.OVERLOADED_DECL_REF:
        templates = [d for d in overloaded(kids[0]) if d.kind == K.FUNCTION_TEMPLATE]
        if len(templates) != 1:
            return None
        template = templates[0].get_definition() or templates[0]
        params = template_parameters(template)
        bindings = {}
        scan = context or FunctionScan(template, None)
        for param, arg in zip(params, kids[1:]):
            if param.kind != K.TEMPLATE_NON_TYPE_PARAMETER:
                continue
            named = function_ref(arg, context)
            if named is not None:
                bindings[key_of(param)] = named
            else:
                value = scan.evaluate(arg)
                if value.kind == "const":
                    bindings[key_of(param)] = value
        return template, bindings
    ref = e.referenced
    if ref is not None and ref.kind in (K.FUNCTION_DECL, K.FUNCTION_TEMPLATE, K.CXX_METHOD):
        if ref.kind == K.CXX_METHOD and not ref.is_static_method():
            return None
        return ref, {}
    if ref is not None and ref.kind == K.TEMPLATE_NON_TYPE_PARAMETER and context is not None:
        bound = context.bindings.get(key_of(ref))
        if isinstance(bound, tuple):
            return bound
    return None


FUNCTION_KINDS = (K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE, K.CONSTRUCTOR)


def own_cursors(tu):
    """Every cursor of the unit's own file: the headers' are scanned where they are called."""
    for top in tu.cursor.get_children():
        if top.location.file is not None and top.location.file.name == tu.spelling:
            yield from top.walk_preorder()


def scan_unit(job):
    """One translation unit: its registration rows (name, where, the function's key or its reads)
    and the reads of every function it defines that takes argument values."""
    path, args = job
    tu = ci.Index.create().parse(path, args=args)
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        raise SystemExit("scan_builtin_reads: %s does not parse: %s" % (path, errors[0]))
    scanner = Scanner()
    rows = []
    summaries = {}
    tables = {}  # a table of names only: its key -> the names
    shared = []  # a table of names registered with one function: (the table's key, row)
    for c in own_cursors(tu):
        # Only a function defined out of line in this file can be called from another unit
        # without its body; an inline one in a header is followed where it is called.
        if c.kind in FUNCTION_KINDS and c.is_definition() and c.location.file is not None and \
                c.location.file.name == tu.spelling:
            for position in args_params(c):
                r = scanner.summary(c, position)
                if r is not None:
                    summaries.setdefault(key_of(c), {})[position] = r.to_json()
            continue
        if c.kind == K.VAR_DECL:
            names = names_table(c)
            if names:
                tables[key_of(c)] = names
            continue
        if c.kind not in (K.INIT_LIST_EXPR, K.CALL_EXPR):
            continue
        kids = list(c.get_children())
        if c.kind == K.CALL_EXPR:
            kids = kids[1:]
            table = shared_function_table(c)
            if table is not None:
                shared.append(table)
                continue
        if len(kids) < 2 or strip(kids[0]).kind != K.STRING_LITERAL:
            continue
        name = tokens_of(strip(kids[0]))
        if len(name) != 1:
            continue
        name = name[0][1:-1]
        for k in kids[1:]:
            named = function_ref(k)
            if named is None:
                continue
            f, bindings = named
            target = f if f.kind == K.LAMBDA_EXPR else (f.get_definition() or f)
            if builtin_signature(target) is None:
                continue
            where = "%s:%d" % (os.path.relpath(os.path.realpath(c.location.file.name), SOURCE_ROOT), c.location.line)
            if f.kind == K.LAMBDA_EXPR:
                rows.append([name, where, None, FunctionScan(f, scanner).reads_of_param(4).to_json()])
            elif bindings or not in_sources(target) or is_defined(target):
                # A template's reads depend on its row's arguments: followed here.
                reads = scanner.summary(target, 4, bindings) if is_defined(target) else None
                if reads is None:
                    rows.append([name, where, key_of(target), None])
                else:
                    rows.append([name, where, None, reads.to_json()])
            else:
                rows.append([name, where, key_of(target), None])
            break
    for table, (usr, reads) in shared:
        rows.append(["@table", table, usr, reads])
    return rows, summaries, tables


def names_table(var):
    """The names of a table of rows that start with a name and name no function."""
    inits = [k for k in var.get_children() if k.kind == K.INIT_LIST_EXPR]
    if len(inits) != 1:
        return None
    names = []
    for row in inits[0].get_children():
        if row.kind != K.INIT_LIST_EXPR:
            return None
        elements = list(row.get_children())
        if not elements or strip(elements[0]).kind != K.STRING_LITERAL:
            return None
        if any(function_ref(e) is not None for e in elements[1:]):
            return None
        names.append(tokens_of(strip(elements[0]))[0][1:-1])
    return names or None


def shared_function_table(call):
    """A call handed a table of names and the one built-in that all of them register."""
    table, function = None, None
    for a in list(call.get_children())[1:]:
        named = function_ref(a)
        if named is not None:
            target = named[0].get_definition() or named[0]
            if named[0].kind != K.LAMBDA_EXPR and builtin_signature(target) is not None:
                function = target
            continue
        for d in a.walk_preorder():
            if d.kind == K.DECL_REF_EXPR and d.referenced is not None and d.referenced.kind == K.VAR_DECL and \
                    d.referenced.type.get_canonical().kind in (ci.TypeKind.CONSTANTARRAY, ci.TypeKind.INCOMPLETEARRAY):
                table = key_of(d.referenced)
    if table is None or function is None:
        return None
    return table, (key_of(function), None)


def follow_calls(reads, summaries, memo, active):
    """reads with its calls into other units resolved; a call under a flag or a test of a count
    reads under it."""
    calls, reads.calls = reads.calls, []
    for (callee, p, offset, values, guard, counts) in calls:
        resolved = resolve(callee, p, summaries, memo, active)
        if guard is None and not counts:
            reads.merge(resolved, offset, values)
            continue
        local = Reads()
        local.merge(resolved, offset, values)
        if guard is not None:
            local.guarded |= {(pos, guard[0], guard[1]) for pos in local.positions}
            local.positions = set()
        if counts:
            local.count(counts)
        reads.merge(local, 0, [Value("param", param=i) for i in range(64)])


def usr_name(usr):
    """The name in a USR (c:@F@PTGetString#*1$@S@RValue#I#)."""
    return usr.split("#")[0].split("@")[-1]


def resolve(usr, position, summaries, memo, active):
    """A function's reads of one parameter with every call into another unit followed."""
    key = (usr, position)
    if key in memo:
        return memo[key]
    if key in active:
        return Reads()
    raw = summaries.get(usr, {}).get(position)
    if raw is None:
        r = Reads()
        r.unfollowed.add("a call of %s, defined nowhere in the sources" % usr_name(usr))
        return r
    active.add(key)
    r = Reads.from_json(raw)
    follow_calls(r, summaries, memo, active)
    active.discard(key)
    memo[key] = r
    return r


def describe(reads):
    """count, optional, rest, how: one more than the highest position read whatever the call
    passes, one more than the highest read only when the call passes it (a test of argc before
    it), reads up to argc, what was not followed."""
    rest = reads.rest
    how = set(reads.unfollowed)
    read, optional = set(), set()
    for (where, guards) in reads.counted:
        if where[0] in ("p", "u"):
            if where[1] == ARGC:
                rest = True
            else:
                how.add(("index from parameter %d" if where[0] == "p" else "loop bound from parameter %d") % where[1])
            continue
        position = where[1]
        given = any(count == ARGC and bound[0] == "c" and position < bound[1] for (count, bound) in guards)
        (optional if given else read).add(position)
    for (q, _) in reads.by_param:
        if q == ARGC:
            rest = True  # args[argc - 1] and the like
        else:
            how.add("index from parameter %d" % q)
    for (q, _, _) in reads.upto:
        if q == ARGC:
            rest = True
        else:
            how.add("loop bound from parameter %d" % q)
    read |= reads.positions | {pos for (pos, _, _) in reads.guarded}
    count = max(read) + 1 if read else 0
    optional = max(optional) + 1 if optional and max(optional) + 1 > count else 0
    return count, optional, rest, "; ".join(sorted(how))


# The built-in's argument count among its parameters (result, self, other, argc, args).
ARGC = 3


SOURCE_ROOT = ""


def init_worker(root):
    global SOURCE_ROOT
    SOURCE_ROOT = root
    ci.Config.set_library_file(LIBCLANG)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("compile_commands")
    parser.add_argument("source_root")
    parser.add_argument("output")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only")
    parser.add_argument("--json")
    options = parser.parse_args()
    root = os.path.realpath(options.source_root) + "/"
    jobs = []
    for e in json.load(open(options.compile_commands)):
        f = os.path.realpath(os.path.join(e.get("directory", ""), e["file"]))
        if not f.startswith(root) or not f.endswith(".cpp"):
            continue
        if options.only and options.only not in f:
            continue
        if not os.path.exists(f):
            continue  # removed since the build was configured: the next configure drops it
        with open(f, encoding="utf-8", errors="replace") as text:
            content = text.read()
            if "RValue" not in content and "{\"" not in content:
                continue  # takes no argument values
        jobs.append((f, compile_args(e)))
    jobs.sort()
    with ProcessPoolExecutor(max_workers=options.jobs, initializer=init_worker, initargs=(root,)) as pool:
        results = list(pool.map(scan_unit, jobs))
    init_worker(root)
    summaries = {}
    rows = []
    tables = {}
    for unit_rows, unit_summaries, unit_tables in results:
        tables.update(unit_tables)
        rows.extend(unit_rows)
        for usr, by_position in unit_summaries.items():
            summaries.setdefault(usr, {}).update({int(k): v for k, v in by_position.items()})
    memo = {}
    out = []
    seen = set()
    expanded = []
    for name, where, usr, inline in rows:
        if name == "@table":
            for table_name in tables.get(where, []):
                expanded.append([table_name, "the table " + where.split("@")[-1], usr, inline])
        else:
            expanded.append([name, where, usr, inline])
    for name, where, usr, inline in expanded:
        if inline is not None:
            r = Reads.from_json(inline)
            follow_calls(r, summaries, memo, set())
        else:
            r = resolve(usr, 4, summaries, memo, set())
        count, optional, rest, how = describe(r)
        row = (name, count, optional, rest, how)
        if row in seen:
            continue
        seen.add(row)
        out.append((row, where))
    if options.json:
        json.dump([[list(r), w] for r, w in out], open(options.json, "w"), indent=0)
    with open(options.output, "w") as f:
        f.write("// Written by tools/builtinref/scan_builtin_reads.py: what each built-in's code reads.\n")
        for (name, count, optional, rest, how), where in out:
            f.write('{"%s", %d, %d, %s, "%s"}, // %s\n' % (name, count, optional, "true" if rest else "false",
                                                       how.replace("\\", "\\\\").replace('"', '\\"'), where))


if __name__ == "__main__":
    main()
