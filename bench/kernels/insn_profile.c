/*
 * A qemu TCG plugin that counts guest instructions per translated block start address, so a
 * script can add them up per function with the program's symbol table (bench/insn_profile.py).
 * It is meant for single-threaded programs such as the renderer's benchmark (the counters are
 * not atomic). "helpers=<file>" names address ranges ("<hex start> <hex end>" a line) of
 * library helpers such as the soft-float routines: their instructions are also charged to the
 * last block outside every range that ran before them, i.e. to their caller. At exit every
 * block start goes to the file named by "out=" as "<hex address> <own instructions>
 * <instructions of helpers charged to it>".
 *   qemu-arm -plugin libzelk_insn_profile.so,out=<file>[,helpers=<file>] <program> ...
 * The plugin interface's declarations are in qemu_plugin_api.h.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    struct block *next;
};

static struct block *blocks;
static struct block *caller; /* the last block outside the helpers that ran */
static char out_path[4096];
static uint64_t (*helper_ranges)[2];
static size_t helper_count;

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
    b->executed += b->insns;
    if (!b->helper) {
        caller = b;
    } else if (caller != NULL) {
        caller->charged += b->insns;
    }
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
    blocks = b;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_ran, QEMU_PLUGIN_CB_NO_REGS, b);
}

/* Writes every counted block start with its instructions. */
static void finished(qemu_plugin_id_t id, void *unused) {
    FILE *f = out_path[0] != '\0' ? fopen(out_path, "w") : NULL;
    if (f == NULL) {
        qemu_plugin_outs("insn_profile: no out= file could be written\n");
        return;
    }
    for (struct block *b = blocks; b != NULL; b = b->next) {
        if (b->executed != 0 || b->charged != 0) {
            fprintf(f, "%llx %llu %llu\n", (unsigned long long)b->vaddr,
                    (unsigned long long)b->executed, (unsigned long long)b->charged);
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
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
