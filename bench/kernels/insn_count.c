/*
 * A qemu TCG plugin that counts the guest instructions a run executes, for benchmarks whose
 * figures must not depend on the machine's load. Each translated block adds its instruction
 * count when it runs (atomically: guest threads run on several host threads). At exit the
 * total goes to the file named by the "out=" argument, or to qemu's log.
 *   qemu-arm -plugin libzelk_insn_count.so,out=<file> <program> ...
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

static uint64_t executed;
static char out_path[4096];
static char samples_path[4096];
static long every_ms = 100;
static FILE *samples;
static struct timespec loaded;

/* Milliseconds of the real (monotonic) clock since the plugin was loaded. */
static long elapsed_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)((now.tv_sec - loaded.tv_sec) * 1000 + (now.tv_nsec - loaded.tv_nsec) / 1000000);
}

/* Writes one sample line: the time and the running total. */
static void write_sample(void) {
    fprintf(samples, "%ld %llu\n", elapsed_ms(), (unsigned long long)__atomic_load_n(&executed, __ATOMIC_RELAXED));
    fflush(samples);
}

/* The sampling thread: a sample every every_ms, each due time counted from the load so that
 * the samples do not drift, until the process ends. */
static void *sampler(void *unused) {
    for (long due = every_ms;; due += every_ms) {
        long wait = due - elapsed_ms();
        if (wait > 0) {
            struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
            nanosleep(&t, NULL);
        }
        write_sample();
    }
    return NULL;
}

/* Adds one block's instruction count (carried as the callback's data). */
static void block_ran(unsigned int vcpu, void *count) {
    __atomic_fetch_add(&executed, (uint64_t)(uintptr_t)count, __ATOMIC_RELAXED);
}

/* Instruments a newly translated block. */
static void block_translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    size_t n = qemu_plugin_tb_n_insns(tb);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_ran, QEMU_PLUGIN_CB_NO_REGS, (void *)(uintptr_t)n);
}

/* Writes the total where it was asked for (and a last sample). */
static void finished(qemu_plugin_id_t id, void *unused) {
    char line[64];
    if (samples != NULL) {
        write_sample();
    }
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
    char every[32] = "";
    for (int i = 0; i < argc; i++) {
        if (zelk_plugin_option(argv[i], "out=", out_path, sizeof out_path) < 0 ||
            zelk_plugin_option(argv[i], "samples=", samples_path, sizeof samples_path) < 0 ||
            zelk_plugin_option(argv[i], "every=", every, sizeof every) < 0) {
            return -1;
        }
    }
    if (every[0] != '\0') {
        char *end;
        every_ms = strtol(every, &end, 10);
        if (*end != '\0' || every_ms <= 0) {
            return -1;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &loaded);
    if (samples_path[0] != '\0') {
        pthread_t thread;
        samples = fopen(samples_path, "w");
        if (samples == NULL || pthread_create(&thread, NULL, sampler, NULL) != 0) {
            return -1;
        }
        pthread_detach(thread);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
