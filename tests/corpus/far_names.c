/* far_names.c - a table of names kept in far memory, sorted in place.
 *
 * The names live in one farcalloc'd block, one 16-byte slot each, written
 * with _fstrcpy, compared with _fstrcmp and swapped with _fmemcpy through a
 * near bounce buffer, the way compact-model code kept data out of DGROUP.
 * The block then grows with farrealloc to take one more name, and a huge
 * pointer walks a 70000-byte stretch of memory across a 64 KB boundary.
 *
 * Check: the console lists the names in order ("1 ada", ..., "6 zoe"),
 * says "longest 10", "grown 112 ok", "huge 70000 3", and the exit status
 * is 0; the far heap ends as it began ("heap back").
 */
#include <stdio.h>
#include <string.h>
#include <alloc.h>
#include <dos.h>

#define SLOT 16
#define NAMES 6

char *initial[NAMES] = { "zoe", "ada", "marguerite", "bob", "kim", "lin" };

char far *slot(char far *table, int i)
{
    return table + i * SLOT;
}

void sort_names(char far *table, int n)
{
    char bounce[SLOT];
    int i, j;

    for (i = 0; i < n - 1; i++)
        for (j = 0; j < n - 1 - i; j++)
            if (_fstrcmp(slot(table, j), slot(table, j + 1)) > 0) {
                _fmemcpy((char far *)bounce, slot(table, j), SLOT);
                _fmemcpy(slot(table, j), slot(table, j + 1), SLOT);
                _fmemcpy(slot(table, j + 1), (char far *)bounce, SLOT);
            }
}

int main(void)
{
    unsigned long heap_at_start = farcoreleft();
    char far *table = (char far *)farcalloc(NAMES, SLOT);
    char huge *walk;
    unsigned long k, zeros = 0;
    int i, longest = 0;

    if (table == NULL)
        return 1;
    for (i = 0; i < NAMES; i++)
        _fstrcpy(slot(table, i), initial[i]);
    sort_names(table, NAMES);
    for (i = 0; i < NAMES; i++) {
        int len = _fstrlen(slot(table, i));
        if (len > longest)
            longest = len;
        printf("%d %Fs\n", i + 1, slot(table, i));
    }
    printf("longest %d\n", longest);

    table = (char far *)farrealloc(table, (NAMES + 1) * SLOT);
    _fstrcpy(slot(table, NAMES), "newcomer");
    printf("grown %d %s\n", (NAMES + 1) * SLOT,
           _fstrcmp(slot(table, 0), "ada") == 0 && _fstrchr(slot(table, NAMES), 'c') != NULL ? "ok" : "lost");
    farfree(table);

    /* A huge pointer carries into the segment: 70000 bytes from 8000:0000,
       three of them marked across the 64 KB line at 9000:0000. */
    walk = (char huge *)MK_FP(0x8000, 0);
    for (k = 0; k < 70000L; k++)
        walk[k] = 0;
    walk[65535L] = 1;
    walk[65536L] = 1;
    walk[69999L] = 1;
    for (k = 0; k < 70000L; k++)
        if (walk[k])
            zeros++;
    printf("huge %lu %lu\n", k, zeros);

    if (farcoreleft() == heap_at_start)
        printf("heap back\n");
    return 0;
}
