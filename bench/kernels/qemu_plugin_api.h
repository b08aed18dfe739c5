/*
 * The few declarations of qemu's TCG plugin interface that our counting plugins use, written
 * from the interface's public documentation (version 1, as shipped with the qemu this project
 * runs). One copy for every plugin of bench/kernels.
 */
#ifndef ZELK_QEMU_PLUGIN_API_H
#define ZELK_QEMU_PLUGIN_API_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_info_t;
struct qemu_plugin_tb;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void *userdata);
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);
/* Calls cb for every block qemu translates. */
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
/* Calls cb with userdata each time the translated block tb runs. */
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *userdata);
/* Calls cb once when the program ends. */
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);
/* The number of guest instructions of a translated block. */
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
/* The guest address a translated block starts at. */
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
/* Writes a string to qemu's log. */
void qemu_plugin_outs(const char *string);
#define ZELK_PLUGIN_EXPORT __attribute__((visibility("default")))

/* A plugin argument "<key><value>": 1 with the value copied into out (size bytes), -1 when it
 * does not fit, 0 when the argument is not key's. */
static inline int zelk_plugin_option(const char *arg, const char *key, char *out, size_t size) {
    size_t k = strlen(key);
    if (strncmp(arg, key, k) != 0) {
        return 0;
    }
    if (strlen(arg + k) >= size) {
        return -1;
    }
    strcpy(out, arg + k);
    return 1;
}

#endif
