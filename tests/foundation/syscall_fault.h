// Makes one system call fail on the calling thread only, for tests of failure
// paths that a healthy system never takes. A seccomp filter lives and dies
// with its thread, so run the code under test on a thread of its own.
#pragma once

#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include "foundation/base.h"

// From now on, system call nr fails with err on this thread whenever the low
// 32 bits of its argument arg, masked with mask, equal value. False when the
// kernel refuses filters here (the test should then skip).
inline bool Test_FailSyscallOnThisThread(int nr, int arg, u32 mask, u32 value, int err)
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (u32)nr, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, (u32)(offsetof(seccomp_data, args) + 8 * arg)),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ((u32)err & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {(unsigned short)(sizeof(code) / sizeof(code[0])), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
