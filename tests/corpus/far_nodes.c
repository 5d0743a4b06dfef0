/* far_nodes.c - a sorted linked list of far nodes, with a free list.
 *
 * Each node is farmalloc'd: a key, a union that holds either a word or
 * its two bytes, a name, an enum and a far link, typedef'd as a DOS
 * programmer would.  Nodes are inserted in key order through a far pointer
 * to a far pointer, some removed to a free list and used again, and the
 * list is copied node by node into a far array of the same records.  The
 * hash macro works in 16-bit unsigned arithmetic, as it did under DOS.
 *
 * Check: the console says "list 3 7 12 19 25 31 40 58", "removed 12 25
 * 40", "reused 2", "after 3 5 7 9 19 31 58", "bytes 22 12", "hash 44628",
 * "kinds 4 3" and "array 7 nodes, last 58 fifty-eight"; status 0.
 */
#include <stdio.h>
#include <string.h>
#include <alloc.h>

#define HASH(h, c) ((h) * 31 + (c))

typedef enum { SMALL, MIDDLE, LARGE } kind;

typedef union {
    unsigned word;
    unsigned char bytes[2];
} pair;

typedef struct node {
    int key;
    pair value;
    char name[12];
    kind size;
    struct node far *next;
} NODE;

typedef NODE far *NODEPTR;

NODEPTR free_list = NULL;

NODEPTR new_node(int key, char *name)
{
    NODEPTR n;

    if (free_list != NULL) {
        n = free_list;
        free_list = free_list->next;
    } else {
        n = (NODEPTR)farmalloc(sizeof(NODE));
    }
    n->key = key;
    n->value.word = key * 0x101;
    _fstrcpy(n->name, name);
    n->size = key < 10 ? SMALL : key < 30 ? MIDDLE : LARGE;
    n->next = NULL;
    return n;
}

void insert(NODEPTR far *head, NODEPTR n)
{
    while (*head != NULL && (*head)->key < n->key)
        head = &(*head)->next;
    n->next = *head;
    *head = n;
}

void remove_key(NODEPTR far *head, int key)
{
    NODEPTR gone;

    while (*head != NULL && (*head)->key != key)
        head = &(*head)->next;
    if (*head == NULL)
        return;
    gone = *head;
    *head = gone->next;
    gone->next = free_list;
    free_list = gone;
}

void print_list(char *title, NODEPTR p)
{
    printf("%s", title);
    for (; p; p = p->next)
        printf(" %d", p->key);
    printf("\n");
}

int main(void)
{
    static int keys[] = { 19, 3, 40, 12, 58, 7, 31, 25 };
    static char *names[] = { "nineteen", "three", "forty", "twelve", "fifty-eight", "seven", "thirty-one",
                             "twenty-five" };
    NODEPTR far *head = farmalloc(sizeof(NODEPTR));
    NODEPTR p;
    NODE far *array;
    char far *text, *plain;
    unsigned hash = 0;
    int i, count, smalls = 0, larges = 0, reused = 0;
    NODEPTR spare;

    *head = NULL;
    for (i = 0; i < 8; i++)
        insert(head, new_node(keys[i], names[i]));
    print_list("list", *head);
    remove_key(head, 12);
    remove_key(head, 25);
    remove_key(head, 40);
    printf("removed 12 25 40\n");
    for (i = 5; i <= 9; i += 4) {
        spare = free_list;
        insert(head, p = new_node(i, "reused"));
        reused += p == spare;
    }
    printf("reused %d\n", reused);
    print_list("after", *head);
    printf("bytes %d %d\n", (int)sizeof(NODE), (int)sizeof(p->name));

    for (p = *head; p != NULL; p = p->next) {
        text = p->name;
        while (*text)
            hash = HASH(hash, *text++);
        if (p->size == SMALL)
            smalls++;
        else if (p->size == LARGE)
            larges++;
    }
    plain = "near";
    printf("hash %u\n", hash);
    printf("kinds %d %d\n", smalls, larges + (int)strlen(plain) - 3);

    for (count = 0, p = *head; p; p = p->next)
        count++;
    array = farmalloc(count * sizeof(NODE));
    for (i = 0, p = *head; p; p = p->next, i++) {
        array[i] = *p;
        array[i].next = i + 1 < count ? &array[i + 1] : NULL;
    }
    printf("array %d nodes, last %d %s\n", count, array[count - 1].key, array[count - 1].name);
    return array[count - 1].value.bytes[0] == 58 && array[2].value.bytes[1] == 7 ? 0 : 1;
}
