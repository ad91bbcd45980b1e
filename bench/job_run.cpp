// job_run: runs a command until it and every process it led to have ended, and prints
//
//     status=S ms=T peak_kib=K
//
// S the command's exit status (128 + the signal if a signal ended it), T the wall time
// in milliseconds from its start until the last of those processes ended, K the largest
// peak resident set of any one of them (the kernel's high-water mark, VmHWM of
// /proc/PID/status, which getrusage gives as ru_maxrss for the children waited for).
//
// A Windows program under Wine is a Linux process (the loader execs itself, so the pid
// stays), and a Windows program that it starts is one too, forked by Wine so that its
// parent is no longer ours. This program therefore becomes a subreaper: such orphans are
// handed to it instead of to init, so it waits for them and counts their memory. The
// peer installer's uninstaller is such a case: it copies itself into the temporary folder,
// starts the copy and ends, and the copy does the work.
//
// The prefix's wineserver and Wine's own services must already be running when the
// command starts: started under it they would be waited for as well.
//
// usage: job_run BOUND_SECONDS COMMAND [ARGS...]
// The command's stdin and stdout are /dev/null; its stderr is ours. Exit status 0 when
// all ended within BOUND_SECONDS (whatever the command's own status), 1 when the bound
// passed first (the processes are left as they are: ending the prefix's wineserver
// ends them), 2 for a usage mistake, 3 when the command cannot be started.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void on_alarm(int) {}

int main(int argc, char **argv)
{
    if (argc < 3 || atoi(argv[1]) <= 0) {
        fprintf(stderr, "usage: job_run BOUND_SECONDS COMMAND [ARGS...]\n");
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        perror("job_run: prctl");
        return 3;
    }
    // The bound: the alarm interrupts the wait below (no SA_RESTART).
    struct sigaction alarm_action = {};
    alarm_action.sa_handler = on_alarm;
    sigaction(SIGALRM, &alarm_action, nullptr);

    double started = now_ms();
    pid_t command = fork();
    if (command < 0) {
        perror("job_run: fork");
        return 3;
    }
    if (command == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            close(null);
        }
        execvp(argv[2], argv + 2);
        fprintf(stderr, "job_run: %s: %s\n", argv[2], strerror(errno));
        _exit(127);
    }
    alarm((unsigned)atoi(argv[1]));

    int status = -1;
    for (;;) {
        int wstatus;
        pid_t pid = waitpid(-1, &wstatus, 0);
        if (pid < 0 && errno == ECHILD)
            break;
        if (pid < 0 && errno == EINTR) {
            fprintf(stderr, "job_run: %s and what it started still run after %s s\n", argv[2],
                    argv[1]);
            return 1;
        }
        if (pid == command)
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    double ended = now_ms();

    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    printf("status=%d ms=%.1f peak_kib=%ld\n", status, ended - started, usage.ru_maxrss);
    return 0;
}
