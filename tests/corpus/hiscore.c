/* hiscore.c - a high score table kept in a text file, the way a small
 * game of the time kept one.
 *
 * A new entry is typed at the keyboard (scanf from the console, a line
 * at a time) and put in its place.  The table is written to C:SCORES.TXT with fprintf, read back as
 * "scores.txt" (DOS did not care about case, and neither does the copy on
 * a host) with fscanf into ints and longs, its header parsed by sscanf
 * with %x, %n and a scan set, then renamed to SCORES.BAK, found with
 * access() and deleted.
 *
 * Check (typing "abc", Enter, "5000", Enter): the console holds
 * "new abc 5000 at 4", "read 5 scores", "best ZAX 31000", "total 71850", "header v2 id 1F3 at 7 [HISCORES]", "renamed ok",
 * "gone ok", and the scratch folder is empty at the end.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <io.h>

#define MAXSCORES 10

struct entry {
    char name[4];
    unsigned int score;
};

struct entry table[MAXSCORES] = {
    { "ZAX", 31000 }, { "MIK", 20000 }, { "BEA", 12250 }, { "JON", 3600 }
};
int count = 4;

void enter(void)
{
    char initials[8];
    unsigned int score;
    int i, at;

    printf("Initials? ");
    if (scanf("%3s", initials) != 1)
        return;
    printf("Score? ");
    if (scanf("%u", &score) != 1)
        return;
    for (at = 0; at < count && table[at].score >= score; at++)
        ;
    for (i = count; i > at; i--)
        table[i] = table[i - 1];
    strcpy(table[at].name, initials);
    table[at].score = score;
    count++;
    printf("new %s %u at %d\n", initials, score, at + 1);
}

int save(char *file)
{
    FILE *f;
    int i;

    f = fopen(file, "wt");
    if (f == NULL)
        return 0;
    fprintf(f, "v%d %X [%s]\n", 2, 0x1F3, "HISCORES");
    for (i = 0; i < count; i++)
        fprintf(f, "%s %u\n", table[i].name, table[i].score);
    fclose(f);
    return 1;
}

int load(char *file, long *total)
{
    FILE *f;
    char line[80], tag[16];
    int version, at, n;
    unsigned id;
    unsigned int score;
    char name[8];

    f = fopen(file, "rt");
    if (f == NULL) {
        printf("cannot open %s\n", file);
        return -1;
    }
    fgets(line, sizeof line, f);
    if (sscanf(line, "v%d %x %n[%15[A-Z]]", &version, &id, &at, tag) == 3)
        printf("header v%d id %X at %d [%s]\n", version, id, at, tag);
    n = 0;
    *total = 0;
    while (n < MAXSCORES && fscanf(f, "%3s %u", name, &score) == 2) {
        strcpy(table[n].name, name);
        table[n].score = score;
        *total += score;
        n++;
    }
    fclose(f);
    return n;
}

main()
{
    long total;
    int n;

    enter();
    if (!save("C:SCORES.TXT")) {
        printf("cannot write the scores\n");
        return 1;
    }
    memset(table, 0, sizeof table);
    n = load("scores.txt", &total);
    printf("read %d scores\n", n);
    if (n <= 0)
        return 2;
    printf("best %s %u\n", table[0].name, table[0].score);
    printf("total %ld\n", total);

    if (rename("Scores.Txt", "SCORES.BAK") == 0 && access("scores.bak", 0) == 0)
        printf("renamed ok\n");
    remove("\\SCORES.BAK");
    if (access("SCORES.BAK", 0) != 0)
        printf("gone ok\n");
    return 0;
}
