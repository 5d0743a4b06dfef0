// A program with a front end, built on the batch choice (orbilo_host_batch) in place of the
// native one: it takes the options of the emulated PC, but refuses those of a window or a
// recorder. It ends with the status given as its argument, so that the test sees it ran.

#include <stdlib.h>

#include <orbilo/pc_run.h>

static const pc_program probe = {
    .name = "batch_probe",
    .arguments = "STATUS",
    .least_arguments = 1,
    .most_arguments = 1,
};

static int Probe(int, char** argv) { return atoi(argv[1]); }

int main(int argc, char** argv) { return pc_run(argc, argv, probe, Probe); }
