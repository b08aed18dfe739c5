/*
 * A qemu TCG plugin that counts guest instructions per translated block start address, so a
 * script can add them up per function with the program's symbol table (bench/insn_profile.py).
 * The counters are atomic, but the caller a helper's instructions are charged to is one for
 * the whole program, so charges are exact only for single-threaded programs such as the
 * renderer's benchmark. "helpers=<file>" names address ranges ("<hex start> <hex end>" a line) of
 * library helpers such as the soft-float routines: their instructions are also charged to the
 * last block outside every range that ran before them, i.e. to their caller. At exit every
 * block start goes to the file named by "out=" as "<hex address> <own instructions>
 * <instructions of helpers charged to it> <runs of the block>" (the runs of a function's
 * first block are its calls). With "window=<from>-<to>" only what ran between
 * those milliseconds of the real clock since the plugin loaded is written (a program that is
 * still starting up before <from> is left out).
 *   qemu-arm -plugin libzelk_insn_profile.so,out=<file>[,helpers=<file>][,window=<from>-<to>] <program> ...
 * The plugin interface's declarations are in qemu_plugin_api.h.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "qemu_plugin_api.h"

ZELK_PLUGIN_EXPORT int qemu_plugin_version = 1;

/* One translation of a block: where it starts, its size, whether it lies in a helper, and
 * the instructions its own runs and the helpers it called added up. */
struct block {
    uint64_t vaddr;
    uint64_t insns;
    int helper;
    uint64_t executed;
    uint64_t charged;
    uint64_t runs;
    uint64_t executed_at[2]; /* the counts at the window's start and end */
    uint64_t charged_at[2];
    uint64_t runs_at[2];
    struct block *next;
};

static struct block *blocks;
static struct block *caller; /* the last block outside the helpers that ran */
static char out_path[4096];
static uint64_t (*helper_ranges)[2];
static size_t helper_count;
static long window[2] = {-1, -1}; /* ms since the load; -1: the whole run */
static int window_marks;          /* window ends passed so far */
static struct timespec loaded;

/* Reads the helper ranges; 0 on success. */
static int read_helpers(const char *path) {
    FILE *f = fopen(path, "r");
    if (f == NULL) {
        return -1;
    }
    unsigned long long a, b;
    size_t cap = 0;
    while (fscanf(f, "%llx %llx", &a, &b) == 2) {
        if (helper_count == cap) {
            cap = cap ? cap * 2 : 256;
            void *grown = realloc(helper_ranges, cap * sizeof *helper_ranges);
            if (grown == NULL) {
                fclose(f);
                return -1;
            }
            helper_ranges = grown;
        }
        helper_ranges[helper_count][0] = a;
        helper_ranges[helper_count][1] = b;
        helper_count++;
    }
    fclose(f);
    return 0;
}

/* Whether an address lies in a helper range. */
static int in_helper(uint64_t vaddr) {
    for (size_t i = 0; i < helper_count; i++) {
        if (vaddr >= helper_ranges[i][0] && vaddr < helper_ranges[i][1]) {
            return 1;
        }
    }
    return 0;
}

/* Counts one run of a block, charging a helper's to its caller too. */
static void block_ran(unsigned int vcpu, void *data) {
    struct block *b = data;
    __atomic_fetch_add(&b->executed, b->insns, __ATOMIC_RELAXED);
    __atomic_fetch_add(&b->runs, 1, __ATOMIC_RELAXED);
    if (!b->helper) {
        caller = b;
    } else if (caller != NULL) {
        __atomic_fetch_add(&caller->charged, b->insns, __ATOMIC_RELAXED);
    }
}

/* Milliseconds of the real (monotonic) clock since the plugin was loaded. */
static long elapsed_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)((now.tv_sec - loaded.tv_sec) * 1000 + (now.tv_nsec - loaded.tv_nsec) / 1000000);
}

/* The window's thread: at each end, every block's counts so far are kept. Blocks are only
 * ever added at the list's head, so the walk sees a consistent list. */
static void *window_marker(void *unused) {
    for (int end = 0; end < 2; end++) {
        long wait = window[end] - elapsed_ms();
        if (wait > 0) {
            struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
            nanosleep(&t, NULL);
        }
        for (struct block *b = __atomic_load_n(&blocks, __ATOMIC_ACQUIRE); b != NULL; b = b->next) {
            b->executed_at[end] = __atomic_load_n(&b->executed, __ATOMIC_RELAXED);
            b->charged_at[end] = __atomic_load_n(&b->charged, __ATOMIC_RELAXED);
            b->runs_at[end] = __atomic_load_n(&b->runs, __ATOMIC_RELAXED);
        }
        __atomic_store_n(&window_marks, end + 1, __ATOMIC_RELEASE);
    }
    return NULL;
}

/* Gives a newly translated block its own counters. */
static void block_translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    struct block *b = calloc(1, sizeof *b);
    if (b == NULL) {
        return; /* out of memory: this block goes uncounted rather than the run failing */
    }
    b->vaddr = qemu_plugin_tb_vaddr(tb);
    b->insns = qemu_plugin_tb_n_insns(tb);
    b->helper = in_helper(b->vaddr);
    b->next = blocks;
    __atomic_store_n(&blocks, b, __ATOMIC_RELEASE);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_ran, QEMU_PLUGIN_CB_NO_REGS, b);
}

/* Writes every counted block start with its instructions. */
static void finished(qemu_plugin_id_t id, void *unused) {
    FILE *f = out_path[0] != '\0' ? fopen(out_path, "w") : NULL;
    if (f == NULL) {
        qemu_plugin_outs("insn_profile: no out= file could be written\n");
        return;
    }
    int windowed = window[0] >= 0;
    if (windowed && __atomic_load_n(&window_marks, __ATOMIC_ACQUIRE) < 2) {
        qemu_plugin_outs("insn_profile: the run ended before its window did\n");
        fclose(f);
        return;
    }
    for (struct block *b = blocks; b != NULL; b = b->next) {
        uint64_t executed = windowed ? b->executed_at[1] - b->executed_at[0] : b->executed;
        uint64_t charged = windowed ? b->charged_at[1] - b->charged_at[0] : b->charged;
        uint64_t runs = windowed ? b->runs_at[1] - b->runs_at[0] : b->runs;
        if (executed != 0 || charged != 0) {
            fprintf(f, "%llx %llu %llu %llu\n", (unsigned long long)b->vaddr, (unsigned long long)executed,
                    (unsigned long long)charged, (unsigned long long)runs);
        }
    }
    fclose(f);
}

/* Entry called by qemu when the plugin is loaded; 0 accepts. */
ZELK_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const struct qemu_info_t *info, int argc, char **argv) {
    for (int i = 0; i < argc; i++) {
        int out = zelk_plugin_option(argv[i], "out=", out_path, sizeof out_path);
        if (out < 0) {
            return -1;
        }
        if (out == 0 && strncmp(argv[i], "helpers=", 8) == 0 && read_helpers(argv[i] + 8) != 0) {
            return -1;
        }
        if (out == 0 && strncmp(argv[i], "window=", 7) == 0 &&
            (sscanf(argv[i] + 7, "%ld-%ld", &window[0], &window[1]) != 2 || window[0] < 0 ||
             window[1] <= window[0])) {
            return -1;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &loaded);
    if (window[0] >= 0) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, window_marker, NULL) != 0) {
            return -1;
        }
        pthread_detach(thread);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
