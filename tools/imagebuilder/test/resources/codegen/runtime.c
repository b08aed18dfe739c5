/*
 * The tiny runtime the code generator's differential tests link with compiled Java code:
 * a bump allocator, the type checks, the arithmetic helpers with Java semantics, an unwinder
 * over the compiled frames and their exception tables, and an object mover. Every Nth
 * allocation (and every Nth yield point) the mover walks the compiled frames with their stack
 * maps, moves every object a map bit names, updates the references to it and poisons the
 * old copy, so a missing map bit shows up as a wrong result or a crash, and a wrong one
 * (a slot that holds no object) stops the program with "BADMAP".
 *
 * The harness generates the class records, the code and a main() that calls the cases; this
 * file only relies on the record layout below.
 */
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint32_t u32;
typedef int32_t i32;
typedef int64_t i64;
typedef uint64_t u64;

/* The test runtime's class record (written by the harness). */
typedef struct Cls {
    u32 dispatch;      /* the DispatchTable objects of the class point to */
    u32 status;        /* unused: the header's status word */
    u32 lock;          /* the lock word of a class locked by static synchronized methods */
    u32 super;         /* superclass record or 0 */
    i32 size;          /* instance bytes, header included; arrays: element shift */
    u32 element;       /* element class record of an array (where compiled code reads it) */
    i32 kind;          /* 0 class, 1 primitive array, 2 reference array, 3 interface */
    u32 clinit;        /* static initialiser body or 0 */
    i32 state;         /* initialisation: 0 not begun, 1 running, 255 done */
    u32 dispatch_copy; /* the DispatchTable again, where compiled code reads a class's */
    i32 ninterfaces;   /* every interface the class implements */
    u32 interfaces;
    i32 nrefs;         /* offsets of the reference fields */
    u32 state_byte;    /* the address of state (its low byte): compiled code tests it for 255 */
    u32 refs;
    u32 name;          /* char * */
} Cls;

#define W(a) (*(volatile u32 *) (uintptr_t) (a))

/* Filled by the glue: r4-r11, sp, lr of the latest entry from compiled code. */
extern u32 zelk_saved[10];
extern u32 zelk_entry_sp;
extern i64 zelk_enter(u32 code, const i32 *words, i32 count, u32 limit);
extern void zelk_transfer(u32 handler, u32 exception, u32 *regs) __attribute__((noreturn));

/* From the generated part. */
extern const u32 zelk_builtin[8];
extern const u32 zelk_map_tables[];
extern const i32 zelk_map_table_count;
extern const u32 zelk_reference_statics;
extern const u32 zelk_reference_statics_size;
extern const u32 zelk_data_start, zelk_data_end;
extern const u32 zelk_records[];
extern const i32 zelk_record_count;

enum { NPE, ARITHMETIC, INDEX, NEGATIVE_SIZE, ARRAY_STORE, ICCE, CLASS_CAST, NO_CLASS_DEF };

#define HEAP_BYTES (96u << 20)
#define MAX_OBJECTS (1u << 21)
static u32 heap[HEAP_BYTES / 4];
static u32 heap_top;
static u32 obj_addr[MAX_OBJECTS];
static u32 obj_size[MAX_OBJECTS];
static u32 obj_forward[MAX_OBJECTS];
static u32 obj_count;
static u32 allocations;
static u32 yields;
static int nested;
int zelk_move_every = 3;
u32 zelk_moves;
u32 zelk_moved_objects;
static jmp_buf *uncaught_exit;
static u32 uncaught_class;

static void fail(const char *what) {
    printf("FATAL %s\n", what);
    fflush(stdout);
    exit(3);
}

/* ---- heap ---- */

static u32 heap_start(void) { return (u32) (uintptr_t) heap; }

/* Index of the object starting at address a, or -1. */
static int object_index(u32 a) {
    int lo = 0, hi = (int) obj_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (obj_addr[mid] == a) return mid;
        if (obj_addr[mid] < a) lo = mid + 1; else hi = mid - 1;
    }
    return -1;
}

static u32 raw_allocate(u32 size) {
    size = (size + 7) & ~7u;
    if (heap_top == 0) heap_top = heap_start();
    if (heap_top + size > heap_start() + HEAP_BYTES || obj_count == MAX_OBJECTS)
        fail("heap exhausted");
    u32 a = heap_top;
    heap_top += size;
    memset((void *) (uintptr_t) a, 0, size);
    obj_addr[obj_count] = a;
    obj_size[obj_count] = size;
    obj_forward[obj_count] = 0;
    obj_count++;
    return a;
}

static Cls *class_of(u32 obj) { return (Cls *) (uintptr_t) W(W(obj)); }

/* ---- type checks ---- */

static int implements(Cls *s, u32 iface) {
    for (int i = 0; i < s->ninterfaces; i++)
        if (W(s->interfaces + 4 * i) == iface) return 1;
    return 0;
}

/* Whether a value of class s may be used where t is expected. */
static int assignable(Cls *s, Cls *t) {
    if (s == t) return 1;
    if (t->kind == 3) return implements(s, (u32) (uintptr_t) t);
    if (t->kind == 0) {
        for (Cls *k = s; k; k = (Cls *) (uintptr_t) k->super)
            if (k == t) return 1;
        return 0;
    }
    if (s->kind != t->kind) return 0;
    if (s->kind == 1) return 0;
    return assignable((Cls *) (uintptr_t) s->element, (Cls *) (uintptr_t) t->element);
}

/* ---- locks ---- */

/* Lock words as compiled code's inline paths leave them: 0 free, the one thread's record
 * (held once), or that address plus 4 for each re-entry, which only the slow entries make,
 * as the real runtime keeps re-entered locks apart from the thin form. */
u32 zelk_thread_record[4];
#define SELF ((u32) (uintptr_t) zelk_thread_record)
#define MAX_REENTRY 1024u

static int lock_held(u32 w) { return w >= SELF && w < SELF + 4 * MAX_REENTRY && (w & 3) == 0; }

/* Leaves the lock of o once; 0 when the thread does not hold it. */
static int leave_lock(u32 o) {
    u32 w = W(o + 8);
    if (!lock_held(w)) return 0;
    W(o + 8) = w == SELF ? 0 : w - 4;
    return 1;
}

/* The objects and records whose lock word is not free; frees them all. */
static int take_held_locks(void) {
    int n = 0;
    for (u32 i = 0; i < obj_count; i++) {
        if (obj_forward[i] || W(obj_addr[i] + 8) == 0) continue;
        n++;
        W(obj_addr[i] + 8) = 0;
    }
    for (i32 i = 0; i < zelk_record_count; i++) {
        if (W(zelk_records[i] + 8) == 0) continue;
        n++;
        W(zelk_records[i] + 8) = 0;
    }
    return n;
}

/* ---- exceptions ---- */

/* Walks the compiled frames from (pc, fp, sp) with r4-r9 in regs and enters the handler. */
static void dispatch(u32 exc, u32 pc, u32 fp, u32 sp, u32 *regs) __attribute__((noreturn));
static void dispatch(u32 exc, u32 pc, u32 fp, u32 sp, u32 *regs) {
    u32 r[8];
    memcpy(r, regs, 24);
    while (fp != 0) {
        u32 marker = W(fp - 8);
        if (marker & 1) {
            for (u32 t = marker & ~3u; (W(t) & ~1u) != 0; t += 16) {
                u32 c = W(t + 12);
                if (W(t) <= pc && pc < W(t + 4)
                        && (c == 0 || assignable(class_of(exc), (Cls *) (uintptr_t) c))) {
                    r[6] = fp;
                    r[7] = sp;
                    zelk_transfer(W(t + 8), exc, r);
                }
            }
        }
        u32 d = (fp - 12 - sp) / 4;
        if (d > 6) d = 6;
        if (marker & 2) {
            /* a synchronized method: its lock is its r4 at the call site */
            if (r[0] == 0) fail("synchronized frame without its lock");
            if (!leave_lock(r[0])) fail("unwinding a lock that is not held");
        }
        for (u32 k = 0; k < d; k++) r[k] = W(fp - 12 - 4 * d + 4 * k);
        pc = W(fp - 4) - 4;
        sp = fp;
        fp = W(fp - 12);
    }
    uncaught_class = W(W(exc));
    longjmp(*uncaught_exit, 1);
}

/* Throws from the latest entry: its caller's frame is where the search starts. */
static void throw_object(u32 exc) __attribute__((noreturn));
static void throw_object(u32 exc) {
    dispatch(exc, zelk_saved[9] - 4, zelk_saved[7], zelk_saved[8], zelk_saved);
}

static u32 new_object(Cls *c) {
    u32 o = raw_allocate((u32) c->size);
    W(o) = c->dispatch;
    return o;
}

static void throw_builtin(int index) __attribute__((noreturn));
static void throw_builtin(int index) {
    throw_object(new_object((Cls *) (uintptr_t) zelk_builtin[index]));
}

void rt_throwNullPointer(void) { throw_builtin(NPE); }
void rt_throwIndexOutOfBounds(void) { throw_builtin(INDEX); }
void rt_throwDivideByZero(void) { throw_builtin(ARITHMETIC); }
void rt_throwIncompatibleClassChange(void) { throw_builtin(ICCE); }
void rt_throwClassCast(void) { throw_builtin(CLASS_CAST); }
void rt_throwNoClassDef(void) { throw_builtin(NO_CLASS_DEF); }
void rt_checkStackLimit(void) { fail("stack limit"); }
void rt_unsupported(void) { fail("unsupported entry"); }
void rt_libraryMethod(void) { fail("library method called"); }
/* Monitors: one thread, so only the lock words are kept: every enter must be left again, by
 * monitorexit, by the epilogue of a synchronized method, or by the unwinder. Compiled code
 * takes a free lock and leaves a lock held once itself; these entries see the rest. */
void rt_monitorEnter(u32 o) {
    if (!o) throw_builtin(NPE);
    u32 w = W(o + 8);
    if (w == 0) {
        W(o + 8) = SELF;
    } else if (lock_held(w) && w < SELF + 4 * (MAX_REENTRY - 1)) {
        W(o + 8) = w + 4;
    } else {
        fail("lock word damaged");
    }
}
void rt_monitorExit(u32 o) {
    if (!o) throw_builtin(NPE);
    if (!leave_lock(o)) fail("monitor exit without enter");
}

void rt_throwException(u32 exc) {
    if (!exc) throw_builtin(NPE);
    throw_object(exc);
}

/* ---- the mover ---- */

static u32 forwarded(u32 v) {
    int i = object_index(v);
    return i >= 0 && obj_forward[i] ? obj_forward[i] : v;
}

/* Moves the object in *slot (if it is a heap object) and updates the slot. */
static void move_slot(u32 *slot) {
    u32 v = *slot;
    if (v == 0) return;
    if (v >= zelk_data_start && v < zelk_data_end) return;
    int i = object_index(v);
    if (i < 0) {
        printf("BADMAP slot %p holds %08x\n", (void *) slot, v);
        fflush(stdout);
        exit(3);
    }
    if (obj_forward[i]) {
        *slot = obj_forward[i];
        return;
    }
    u32 size = obj_size[i];
    u32 n = raw_allocate(size);
    memcpy((void *) (uintptr_t) n, (void *) (uintptr_t) v, size);
    obj_forward[i] = n;
    for (u32 k = 0; k < size; k += 4) W(v + k) = 0xDEADBEEF;
    *slot = n;
    zelk_moved_objects++;
}

/* The map words for a return address, or 0 when no table covers it. */
static int find_map(u32 pc, u32 *out, int max) {
    for (int t = 0; t < zelk_map_table_count; t++) {
        u32 tab = zelk_map_tables[t];
        u32 start = W(tab);
        if (pc < start || pc >= start + W(tab + 8)) continue;
        u32 n = W(tab + 12);
        u32 key = (pc - start) / 4;
        int lo = 0, hi = (int) n - 1, best = -1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if ((W(tab + 20 + 4 * mid) & 0xFFFFF) <= key) { best = mid; lo = mid + 1; }
            else hi = mid - 1;
        }
        if (best < 0) return 0;
        u32 e = W(tab + 20 + 4 * best);
        if (e & (1u << 20)) {
            u32 w = tab + 20 + 4 * n + 4 * (e >> 21);
            int c = 0;
            for (;;) {
                u32 word = W(w);
                if (c < max) out[c++] = word & 0x7FFFFFFF;
                if (!(word & 0x80000000u)) break;
                w += 4;
            }
            return c;
        }
        if (e & (1u << 21)) fail("delta map entry");
        out[0] = e >> 22;
        return 1;
    }
    printf("NOMAP %08x\n", pc);
    fflush(stdout);
    exit(3);
}

/* Updates the references inside every live object and the reference statics. */
static void fix_references(void) {
    for (u32 i = 0; i < obj_count; i++) {
        if (obj_forward[i]) continue;
        u32 o = obj_addr[i];
        Cls *c = class_of(o);
        if (c->kind == 2) {
            u32 len = W(o + 12);
            for (u32 k = 0; k < len; k++) W(o + 16 + 4 * k) = forwarded(W(o + 16 + 4 * k));
        } else if (c->kind == 0) {
            for (int k = 0; k < c->nrefs; k++) {
                u32 a = o + W(c->refs + 4 * k);
                W(a) = forwarded(W(a));
            }
        }
    }
    for (u32 a = 0; a < zelk_reference_statics_size; a += 4)
        W(zelk_reference_statics + a) = forwarded(W(zelk_reference_statics + a));
}

/* Moves every object named by a stack-map bit of the compiled frames. */
static void move_objects(void) {
    if (nested) return;
    zelk_moves++;
    u32 fp = zelk_saved[7], sp = zelk_saved[8], pc = zelk_saved[9];
    u32 *loc[6];
    for (int k = 0; k < 6; k++) loc[k] = &zelk_saved[k];
    while (fp != 0) {
        u32 words[16];
        int n = find_map(pc, words, 16);
        for (int w = 0; w < n; w++) {
            for (int b = 0; b < 31; b++) {
                if (!(words[w] & (1u << b))) continue;
                int p = 31 * w + b;
                move_slot(p < 6 ? loc[p] : (u32 *) (uintptr_t) (sp + 4 * (p - 6)));
            }
        }
        u32 d = (fp - 12 - sp) / 4;
        if (d > 6) d = 6;
        for (u32 k = 0; k < d; k++) loc[k] = (u32 *) (uintptr_t) (fp - 12 - 4 * d + 4 * k);
        pc = W(fp - 4);
        sp = fp;
        fp = W(fp - 12);
    }
    fix_references();
}

static void maybe_move(void) {
    if (zelk_move_every > 0 && ++allocations % (u32) zelk_move_every == 0) move_objects();
}

void rt_badYield(void) {
    fail("BADYIELD: a yield point read a word other than the slice flag");
}

void rt_checkTimeSlice(void) {
    if (zelk_move_every > 0 && ++yields % 5 == 0) move_objects();
}

/* ---- allocation ---- */

u32 rt_allocateObject(Cls *c) {
    maybe_move();
    return new_object(c);
}

static u32 new_array(i32 length, Cls *c) {
    if (length < 0) throw_builtin(NEGATIVE_SIZE);
    u32 a = raw_allocate(16 + ((u32) length << c->size));
    W(a) = c->dispatch;
    W(a + 12) = (u32) length;
    return a;
}

u32 rt_allocateArray(i32 length, Cls *c) {
    if (length < 0) throw_builtin(NEGATIVE_SIZE);
    maybe_move();
    return new_array(length, c);
}

/* A deep copy of an array of arrays. */
static u32 copy_array(u32 a) {
    Cls *c = class_of(a);
    u32 len = W(a + 12);
    u32 n = new_array((i32) len, c);
    if (c->kind == 2) {
        for (u32 k = 0; k < len; k++) {
            u32 e = W(a + 16 + 4 * k);
            W(n + 16 + 4 * k) = e ? copy_array(e) : 0;
        }
    }
    return n;
}

u32 rt_allocateMultiArray(i32 count, u32 template, Cls *c) {
    if (count < 0) throw_builtin(NEGATIVE_SIZE);
    u32 a = new_array(count, c);
    for (i32 k = 0; k < count; k++) W(a + 16 + 4 * k) = copy_array(template);
    return a;
}

i32 rt_isInstanceOf(u32 o, Cls *c) {
    return o != 0 && assignable(class_of(o), c);
}

u32 rt_checkCast(u32 o, Cls *c) {
    if (o != 0 && !assignable(class_of(o), c)) throw_builtin(CLASS_CAST);
    return o;
}

void rt_checkArrayStore(u32 a, i32 index, u32 v) {
    if (!a) throw_builtin(NPE);
    if ((u32) index >= W(a + 12)) throw_builtin(INDEX);
    Cls *c = class_of(a);
    if (v && !assignable(class_of(v), (Cls *) (uintptr_t) c->element)) throw_builtin(ARRAY_STORE);
    W(a + 16 + 4 * index) = v;
}

/* System.arraycopy (the length is the caller's stack argument word): nulls, arrays of other
 * kinds, ranges outside and, element by element, references the destination cannot hold throw
 * as the library's native does. */
void rt_copyArray(u32 src, i32 srcPos, u32 dst, i32 dstPos) {
    i32 length = (i32) W(zelk_saved[8]);
    if (!src || !dst) throw_builtin(NPE);
    Cls *s = class_of(src), *d = class_of(dst);
    if (s->kind == 0 || s->kind == 3 || d->kind == 0 || d->kind == 3 || s->kind != d->kind
        || (s->kind == 1 && s != d)) throw_builtin(ARRAY_STORE);
    i32 sl = (i32) W(src + 12), dl = (i32) W(dst + 12);
    if (srcPos < 0 || dstPos < 0 || length < 0 || srcPos > sl - length || dstPos > dl - length)
        throw_builtin(INDEX);
    if (s->kind == 2 && !assignable(s, d)) {
        for (i32 i = 0; i < length; i++) {
            u32 v = W(src + 16 + 4 * (u32) (srcPos + i));
            if (v && !assignable(class_of(v), (Cls *) (uintptr_t) d->element)) throw_builtin(ARRAY_STORE);
            W(dst + 16 + 4 * (u32) (dstPos + i)) = v;
        }
        return;
    }
    u32 shift = (u32) s->size;
    memmove((void *) (uintptr_t) (dst + 16 + ((u32) dstPos << shift)),
            (void *) (uintptr_t) (src + 16 + ((u32) srcPos << shift)), (u32) length << shift);
}

/* Runs a class's static initialiser once, on a nested entry into compiled code. */
void rt_initializeClass(Cls *c) {
    if (c->state != 0) return;
    c->state = 1;
    if (c->super) rt_initializeClass((Cls *) (uintptr_t) c->super);
    if (c->clinit) {
        u32 saved[10];
        memcpy(saved, zelk_saved, sizeof saved);
        u32 entry_sp = zelk_entry_sp;
        i32 none[4] = {0, 0, 0, 0};
        nested++;
        zelk_enter(c->clinit, none, 0, 0);
        nested--;
        zelk_entry_sp = entry_sp;
        memcpy(zelk_saved, saved, sizeof saved);
    }
    c->state = 255;
}

/* ---- arithmetic with Java semantics ---- */

i32 rt_intDivide(i32 a, i32 b) {
    if (b == 0) throw_builtin(ARITHMETIC);
    if (a == INT32_MIN && b == -1) return a;
    return a / b;
}

i32 rt_intRemainder(i32 a, i32 b) {
    if (b == 0) throw_builtin(ARITHMETIC);
    if (b == -1) return 0;
    return a % b;
}

i64 rt_longAdd(i64 a, i64 b) { return (i64) ((u64) a + (u64) b); }
i64 rt_longSubtract(i64 a, i64 b) { return (i64) ((u64) a - (u64) b); }
i64 rt_longMultiply(i64 a, i64 b) { return (i64) ((u64) a * (u64) b); }
i64 rt_longAnd(i64 a, i64 b) { return a & b; }
i64 rt_longOr(i64 a, i64 b) { return a | b; }
i64 rt_longXor(i64 a, i64 b) { return a ^ b; }
i64 rt_longNegate(i64 a) { return (i64) (0 - (u64) a); }
i64 rt_longShiftLeft(i64 a, i32 n) { return (i64) ((u64) a << (n & 63)); }
i64 rt_longShiftRight(i64 a, i32 n) { return a >> (n & 63); }
i64 rt_longUnsignedShiftRight(i64 a, i32 n) { return (i64) ((u64) a >> (n & 63)); }
i32 rt_longCompare(i64 a, i64 b) { return a < b ? -1 : a > b ? 1 : 0; }

i64 rt_longDivide(i64 a, i64 b) {
    if (b == 0) throw_builtin(ARITHMETIC);
    if (a == INT64_MIN && b == -1) return a;
    return a / b;
}

i64 rt_longRemainder(i64 a, i64 b) {
    if (b == 0) throw_builtin(ARITHMETIC);
    if (b == -1) return 0;
    return a % b;
}

static float f_of(u32 v) { float f; memcpy(&f, &v, 4); return f; }
static u32 bits_f(float f) {
    u32 v;
    if (f != f) return 0x7fc00000;
    memcpy(&v, &f, 4);
    return v;
}
static double d_of(u64 v) { double d; memcpy(&d, &v, 8); return d; }
static u64 bits_d(double d) {
    u64 v;
    if (d != d) return 0x7ff8000000000000ull;
    memcpy(&v, &d, 8);
    return v;
}

u32 rt_floatAdd(u32 a, u32 b) { return bits_f(f_of(a) + f_of(b)); }
u32 rt_floatSubtract(u32 a, u32 b) { return bits_f(f_of(a) - f_of(b)); }
u32 rt_floatMultiply(u32 a, u32 b) { return bits_f(f_of(a) * f_of(b)); }
u32 rt_floatDivide(u32 a, u32 b) { return bits_f(f_of(a) / f_of(b)); }
u32 rt_floatRemainder(u32 a, u32 b) { return bits_f(fmodf(f_of(a), f_of(b))); }
u32 rt_floatNegate(u32 a) { return a ^ 0x80000000u; }
u32 rt_intToFloat(i32 a) { return bits_f((float) a); }
u32 rt_longToFloat(i64 a) { return bits_f((float) a); }
i32 rt_floatCompareL(u32 a, u32 b) {
    float x = f_of(a), y = f_of(b);
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : -1;
}
i32 rt_floatCompareG(u32 a, u32 b) {
    float x = f_of(a), y = f_of(b);
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : 1;
}

i32 rt_floatToInt(u32 a) {
    float f = f_of(a);
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return (i32) f;
}

i64 rt_floatToLong(u32 a) {
    float f = f_of(a);
    if (f != f) return 0;
    if (f >= 9223372036854775808.0f) return INT64_MAX;
    if (f <= -9223372036854775808.0f) return INT64_MIN;
    return (i64) f;
}

u64 rt_doubleAdd(u64 a, u64 b) { return bits_d(d_of(a) + d_of(b)); }
u64 rt_doubleSubtract(u64 a, u64 b) { return bits_d(d_of(a) - d_of(b)); }
u64 rt_doubleMultiply(u64 a, u64 b) { return bits_d(d_of(a) * d_of(b)); }
u64 rt_doubleDivide(u64 a, u64 b) { return bits_d(d_of(a) / d_of(b)); }
u64 rt_doubleRemainder(u64 a, u64 b) { return bits_d(fmod(d_of(a), d_of(b))); }
u64 rt_doubleNegate(u64 a) { return a ^ 0x8000000000000000ull; }
u64 rt_intToDouble(i32 a) { return bits_d((double) a); }
u64 rt_longToDouble(i64 a) { return bits_d((double) a); }
u64 rt_floatToDouble(u32 a) { return bits_d((double) f_of(a)); }
u32 rt_doubleToFloat(u64 a) { return bits_f((float) d_of(a)); }
i32 rt_doubleCompareL(u64 a, u64 b) {
    double x = d_of(a), y = d_of(b);
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : -1;
}
i32 rt_doubleCompareG(u64 a, u64 b) {
    double x = d_of(a), y = d_of(b);
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : 1;
}

i32 rt_doubleToInt(u64 a) {
    double d = d_of(a);
    if (d != d) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return (i32) d;
}

i64 rt_doubleToLong(u64 a) {
    double d = d_of(a);
    if (d != d) return 0;
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return (i64) d;
}

/* ---- calls from the generated main ---- */

static u32 stack_limit(void) {
    volatile char here;
    return (u32) (uintptr_t) &here - (4u << 20);
}

/* True when the return address ra lies in code that some map table covers: compiled Java code. */
static int in_compiled_code(u32 ra) {
    for (int t = 0; t < zelk_map_table_count; t++) {
        u32 tab = zelk_map_tables[t];
        if (ra >= W(tab) && ra <= W(tab) + W(tab + 8)) return 1;
    }
    return 0;
}

extern void zelk_throwNullPointer(void);
extern void zelk_indexOutOfBounds(void);

/* The throw entry a compiled array access that faulted on the low page stands for, as the
 * device's fault handler decides it: the length load of a null array faults at the length's
 * offset, an access outside the bounds at the element data's; 0 for any other fault. Compiled
 * code makes no other access below the first page. */
static u32 trap_entry(u32 pc, u32 address) {
    if (!in_compiled_code(pc + 4)) return 0;
    if (address == 12) return (u32) (uintptr_t) zelk_throwNullPointer;
    if (address >= 16 && address < 24) return (u32) (uintptr_t) zelk_indexOutOfBounds;
    return 0;
}

/* A crash reports where it happened (compiled code has no other debugger here); a trapping
 * check continues in its throw entry as if called from the faulting instruction. */
static void on_fault(int sig, siginfo_t *info, void *context) {
    ucontext_t *uc = (ucontext_t *) context;
    if (sig == SIGSEGV) {
        u32 pc = (u32) uc->uc_mcontext.arm_pc;
        u32 entry = trap_entry(pc, (u32) (uintptr_t) info->si_addr);
        if (entry != 0) {
            uc->uc_mcontext.arm_lr = pc + 4;
            uc->uc_mcontext.arm_pc = entry;
            return;
        }
    }
    printf("SIGNAL %d at pc %08lx lr %08lx address %p\n", sig,
           (unsigned long) uc->uc_mcontext.arm_pc, (unsigned long) uc->uc_mcontext.arm_lr,
           info->si_addr);
    fflush(stdout);
    _exit(4);
}

static void catch_faults(void) {
    static int done;
    if (done) return;
    done = 1;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &sa, 0);
    sigaction(SIGILL, &sa, 0);
    sigaction(SIGBUS, &sa, 0);
}

/* Runs a class's static initialiser through its entry stub, as the first use of the class
 * would; prints nothing. */
void zelk_init(u32 stub) {
    catch_faults();
    i32 none[4] = {0, 0, 0, 0};
    jmp_buf here;
    jmp_buf *outer = uncaught_exit;
    uncaught_exit = &here;
    if (setjmp(here) == 0) zelk_enter(stub, none, 0, stack_limit());
    else fail("static initialiser threw");
    uncaught_exit = outer;
    fflush(stdout);
}

/* Calls compiled code; prints its result (kind 0 none, 1 int, 2 two words) or the class
 * name of an exception that left it. */
void zelk_run(u32 code, const i32 *words, i32 count, int kind) {
    jmp_buf here;
    jmp_buf *outer = uncaught_exit;
    uncaught_exit = &here;
    catch_faults();
    int held;
    if (setjmp(here) == 0) {
        i64 r = zelk_enter(code, words, count, stack_limit());
        if ((held = take_held_locks()) != 0) printf("LOCKED %d\n", held);
        else if (kind == 0) printf("V\n");
        else if (kind == 1) printf("%08x\n", (u32) r);
        else printf("%016llx\n", (unsigned long long) r);
    } else if ((held = take_held_locks()) != 0) {
        printf("LOCKED %d\n", held);
    } else {
        printf("X %s\n", (const char *) (uintptr_t) ((Cls *) (uintptr_t) uncaught_class)->name);
    }
    uncaught_exit = outer;
    fflush(stdout);
}
