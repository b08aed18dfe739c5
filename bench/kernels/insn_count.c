/*
 * A qemu TCG plugin that counts the guest instructions a run executes, for benchmarks whose
 * figures must not depend on the machine's load. Each translated block adds its instruction
 * count when it runs (atomically: guest threads run on several host threads). At exit the
 * total goes to the file named by the "out=" argument, or to qemu's log.
 *   qemu-arm -plugin libzelk_insn_count.so,out=<file> <program> ...
 * The plugin interface's declarations are in qemu_plugin_api.h.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qemu_plugin_api.h"

ZELK_PLUGIN_EXPORT int qemu_plugin_version = 1;

static uint64_t executed;
static char out_path[4096];

/* Adds one block's instruction count (carried as the callback's data). */
static void block_ran(unsigned int vcpu, void *count) {
    __atomic_fetch_add(&executed, (uint64_t)(uintptr_t)count, __ATOMIC_RELAXED);
}

/* Instruments a newly translated block. */
static void block_translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    size_t n = qemu_plugin_tb_n_insns(tb);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_ran, QEMU_PLUGIN_CB_NO_REGS, (void *)(uintptr_t)n);
}

/* Writes the total where it was asked for. */
static void finished(qemu_plugin_id_t id, void *unused) {
    char line[64];
    snprintf(line, sizeof line, "%llu\n", (unsigned long long)__atomic_load_n(&executed, __ATOMIC_RELAXED));
    if (out_path[0] != '\0') {
        FILE *f = fopen(out_path, "w");
        if (f != NULL) {
            fputs(line, f);
            fclose(f);
            return;
        }
    }
    qemu_plugin_outs(line);
}

/* Entry called by qemu when the plugin is loaded; 0 accepts. */
ZELK_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const struct qemu_info_t *info, int argc, char **argv) {
    for (int i = 0; i < argc; i++) {
        if (zelk_plugin_option(argv[i], "out=", out_path, sizeof out_path) < 0) {
            return -1;
        }
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
