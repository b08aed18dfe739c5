/*
 * The C twins of the Java kernels (../java/com/zelk/kernels/Kernels.java): the same work,
 * written as a C programmer would, with the same checksums. Arguments: kernel name ("all"
 * runs each) and repeat count (0 measures start-up alone). Prints the line the Java side prints.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Two's-complement wrap like Java's int arithmetic, without signed overflow. */
typedef uint32_t jint;

/* Primes below limit by the sieve of Eratosthenes. */
static jint sieve(int limit) {
    unsigned char *composite = calloc((size_t)limit, 1);
    jint count = 0;
    for (int i = 2; i < limit; i++) {
        if (!composite[i]) {
            count++;
            for (int j = i + i; j < limit; j += i) {
                composite[j] = 1;
            }
        }
    }
    free(composite);
    return count;
}

/* Sum of the product of two size x size int matrices filled from their indexes. */
static jint matmul(int size) {
    jint *a = malloc(sizeof(jint) * size * size);
    jint *b = malloc(sizeof(jint) * size * size);
    jint *c = malloc(sizeof(jint) * size * size);
    for (int i = 0; i < size; i++) {
        for (int j = 0; j < size; j++) {
            a[i * size + j] = (jint)(i + j);
            b[i * size + j] = (jint)(i - j);
        }
    }
    for (int i = 0; i < size; i++) {
        for (int j = 0; j < size; j++) {
            jint s = 0;
            for (int k = 0; k < size; k++) {
                s += a[i * size + k] * b[k * size + j];
            }
            c[i * size + j] = s;
        }
    }
    jint sum = 0;
    for (int i = 0; i < size * size; i++) {
        sum += c[i];
    }
    free(a);
    free(b);
    free(c);
    return sum;
}

/* Recursive Fibonacci. */
static int fib(int n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

/* Two receivers behind function pointers, like a virtual and an interface method. */
struct shape;
struct shape_ops {
    jint (*area)(const struct shape *);
    jint (*weight)(const struct shape *);
};
struct shape {
    const struct shape_ops *ops;
    int w, h;
};

/* Area of a square. */
static jint square_area(const struct shape *s) { return (jint)(s->w * s->w); }
/* Weight of a square. */
static jint square_weight(const struct shape *s) { return (jint)(s->w + 1); }
/* Area of a rectangle. */
static jint rect_area(const struct shape *s) { return (jint)(s->w * s->h); }
/* Weight of a rectangle. */
static jint rect_weight(const struct shape *s) { return (jint)(s->w + s->h); }

static const struct shape_ops square_ops = {square_area, square_weight};
static const struct shape_ops rect_ops = {rect_area, rect_weight};

/* Indirect calls over two alternating receivers. */
static jint calls(int rounds) {
    struct shape *sq = malloc(sizeof *sq);
    struct shape *re = malloc(sizeof *re);
    sq->ops = &square_ops; sq->w = 3; sq->h = 3;
    re->ops = &rect_ops; re->w = 2; re->h = 5;
    struct shape *shapes[2] = {sq, re};
    jint sum = 0;
    for (int i = 0; i < rounds; i++) {
        sum += shapes[i & 1]->ops->area(shapes[i & 1]);
        sum += shapes[(i >> 1) & 1]->ops->weight(shapes[(i >> 1) & 1]);
    }
    free(sq);
    free(re);
    return sum;
}

struct counter { jint a, b, c; };

/* Loop over the fields of one heap object. */
static jint fields(int rounds) {
    struct counter *k = calloc(1, sizeof *k);
    for (int i = 0; i < rounds; i++) {
        k->a += (jint)i;
        k->b ^= k->a;
        k->c += k->b & 7;
    }
    jint r = k->a + k->b + k->c;
    free(k);
    return r;
}

/* Fill, transform and sum an int array several times. */
static jint int_array(int size, int passes) {
    jint *v = malloc(sizeof(jint) * size);
    for (int i = 0; i < size; i++) {
        v[i] = (jint)i;
    }
    jint sum = 0;
    for (int p = 0; p < passes; p++) {
        for (int i = 0; i < size; i++) {
            v[i] = v[i] * 3 + (jint)p;
        }
        for (int i = 0; i < size; i++) {
            sum += v[i];
        }
    }
    free(v);
    return sum;
}

/* Fill, transform and sum a byte array several times. */
static jint byte_array(int size, int passes) {
    int8_t *v = malloc((size_t)size);
    for (int i = 0; i < size; i++) {
        v[i] = (int8_t)i;
    }
    jint sum = 0;
    for (int p = 0; p < passes; p++) {
        for (int i = 0; i < size; i++) {
            v[i] = (int8_t)(v[i] * 3 + p);
        }
        for (int i = 0; i < size; i++) {
            sum += (jint)(int32_t)v[i];
        }
    }
    free(v);
    return sum;
}

struct buffer { uint16_t *chars; int length, capacity; };

/* Appends one character, doubling the buffer when full. */
static void buffer_put(struct buffer *b, uint16_t c) {
    if (b->length == b->capacity) {
        b->capacity = b->capacity * 2 + 2;
        b->chars = realloc(b->chars, sizeof(uint16_t) * (size_t)b->capacity);
    }
    b->chars[b->length++] = c;
}

/* Appends the decimal form of a non-negative number. */
static void buffer_put_int(struct buffer *b, int value) {
    char digits[12];
    int n = snprintf(digits, sizeof digits, "%d", value);
    for (int i = 0; i < n; i++) {
        buffer_put(b, (uint16_t)digits[i]);
    }
}

/* Appends numbers and characters to a growable buffer; a hash of its characters. */
static jint string_buffer(int count) {
    struct buffer b = {NULL, 0, 0};
    for (int i = 0; i < count; i++) {
        buffer_put_int(&b, i);
        buffer_put(&b, ',');
    }
    jint h = (jint)b.length;
    for (int i = 0; i < b.length; i++) {
        h = h * 31 + b.chars[i];
    }
    free(b.chars);
    return h;
}

struct entry { int key, value; struct entry *next; };
struct table { struct entry **buckets; int capacity, size; };

/* Bucket of a key. */
static int table_index(const struct table *t, int key) {
    return (int)(((unsigned)key & 0x7FFFFFFFu) % (unsigned)t->capacity);
}

/* Doubles the bucket array and moves every entry. */
static void table_grow(struct table *t) {
    int old = t->capacity;
    struct entry **ob = t->buckets;
    t->capacity = old * 2 + 1;
    t->buckets = calloc((size_t)t->capacity, sizeof *t->buckets);
    for (int i = 0; i < old; i++) {
        for (struct entry *e = ob[i], *next; e != NULL; e = next) {
            next = e->next;
            int k = table_index(t, e->key);
            e->next = t->buckets[k];
            t->buckets[k] = e;
        }
    }
    free(ob);
}

/* Puts or replaces a key's value. */
static void table_put(struct table *t, int key, int value) {
    int k = table_index(t, key);
    for (struct entry *e = t->buckets[k]; e != NULL; e = e->next) {
        if (e->key == key) {
            e->value = value;
            return;
        }
    }
    if (t->size >= t->capacity * 3 / 4) {
        table_grow(t);
        k = table_index(t, key);
    }
    struct entry *e = malloc(sizeof *e);
    e->key = key;
    e->value = value;
    e->next = t->buckets[k];
    t->buckets[k] = e;
    t->size++;
}

/* The entry of a key, or NULL. */
static struct entry *table_get(const struct table *t, int key) {
    for (struct entry *e = t->buckets[table_index(t, key)]; e != NULL; e = e->next) {
        if (e->key == key) {
            return e;
        }
    }
    return NULL;
}

/* Removes a key if present. */
static void table_remove(struct table *t, int key) {
    struct entry **p = &t->buckets[table_index(t, key)];
    for (; *p != NULL; p = &(*p)->next) {
        if ((*p)->key == key) {
            struct entry *e = *p;
            *p = e->next;
            free(e);
            t->size--;
            return;
        }
    }
}

/* Puts keys into a chained hash table, reads them back and removes half. */
static jint hashtable(int count) {
    struct table t = {calloc(11, sizeof(struct entry *)), 11, 0};
    for (int i = 0; i < count; i++) {
        table_put(&t, i * 7, i);
    }
    jint sum = 0;
    for (int i = 0; i < count * 7; i += 7) {
        struct entry *e = table_get(&t, i);
        if (e != NULL) {
            sum += (jint)e->value;
        }
    }
    for (int i = 0; i < count; i += 2) {
        table_remove(&t, i * 7);
    }
    jint r = sum + (jint)t.size;
    for (int i = 0; i < t.capacity; i++) {
        for (struct entry *e = t.buckets[i], *next; e != NULL; e = next) {
            next = e->next;
            free(e);
        }
    }
    free(t.buckets);
    return r;
}

/* Mandelbrot iteration counts over a size x size grid in float. */
static jint float_mandelbrot(int size, int max_iter) {
    jint total = 0;
    for (int y = 0; y < size; y++) {
        float ci = -1.5f + y * (3.0f / size);
        for (int x = 0; x < size; x++) {
            float cr = -2.0f + x * (3.0f / size);
            float zr = 0.0f, zi = 0.0f;
            int it = 0;
            while (it < max_iter && zr * zr + zi * zi <= 4.0f) {
                float t = zr * zr - zi * zi + cr;
                zi = 2.0f * zr * zi + ci;
                zr = t;
                it++;
            }
            total += (jint)it;
        }
    }
    return total;
}

/* Mandelbrot iteration counts over a size x size grid in double. */
static jint double_mandelbrot(int size, int max_iter) {
    jint total = 0;
    for (int y = 0; y < size; y++) {
        double ci = -1.5 + y * (3.0 / size);
        for (int x = 0; x < size; x++) {
            double cr = -2.0 + x * (3.0 / size);
            double zr = 0.0, zi = 0.0;
            int it = 0;
            while (it < max_iter && zr * zr + zi * zi <= 4.0) {
                double t = zr * zr - zi * zi + cr;
                zi = 2.0 * zr * zi + ci;
                zr = t;
                it++;
            }
            total += (jint)it;
        }
    }
    return total;
}

/* Hoare-partition quicksort of v[lo..hi]. */
static void sort(int *v, int lo, int hi) {
    while (lo < hi) {
        int pivot = v[(unsigned)(lo + hi) >> 1];
        int i = lo, j = hi;
        while (i <= j) {
            while (v[i] < pivot) i++;
            while (v[j] > pivot) j--;
            if (i <= j) {
                int t = v[i];
                v[i] = v[j];
                v[j] = t;
                i++;
                j--;
            }
        }
        if (j - lo < hi - i) {
            sort(v, lo, j);
            lo = i;
        } else {
            sort(v, i, hi);
            hi = j;
        }
    }
}

/* Sorts pseudo-random ints; a position-weighted sum of the result. */
static jint quicksort(int size) {
    int *v = malloc(sizeof(int) * (size_t)size);
    jint seed = 12345;
    for (int i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (int)((seed >> 8) & 0xFFFF);
    }
    sort(v, 0, size - 1);
    jint sum = 0;
    for (int i = 0; i < size; i++) {
        sum += (jint)(v[i] * (i & 15));
    }
    free(v);
    return sum;
}

struct node { int value; struct node *next; };

/* Frees a list. */
static void free_list(struct node *p) {
    while (p != NULL) {
        struct node *next = p->next;
        free(p);
        p = next;
    }
}

/* Builds short lists of small objects and frees them. */
static jint alloc(int count) {
    jint sum = 0;
    struct node *list = NULL;
    for (int i = 0; i < count; i++) {
        struct node *n = malloc(sizeof *n);
        n->value = i;
        n->next = list;
        list = n;
        if ((i & 63) == 63) {
            for (struct node *p = list; p != NULL; p = p->next) {
                sum += (jint)(p->value & 3);
            }
            free_list(list);
            list = NULL;
        }
    }
    free_list(list);
    return sum;
}

/* One repeat of the named kernel; its checksum. */
static int run_once(const char *name, jint *out) {
    if (!strcmp(name, "sieve")) *out = sieve(8192);
    else if (!strcmp(name, "matmul")) *out = matmul(64);
    else if (!strcmp(name, "fib")) *out = (jint)fib(20);
    else if (!strcmp(name, "calls")) *out = calls(20000);
    else if (!strcmp(name, "fields")) *out = fields(50000);
    else if (!strcmp(name, "intarray")) *out = int_array(4096, 8);
    else if (!strcmp(name, "bytearray")) *out = byte_array(4096, 8);
    else if (!strcmp(name, "strbuf")) *out = string_buffer(2000);
    else if (!strcmp(name, "hashtable")) *out = hashtable(1000);
    else if (!strcmp(name, "fmandel")) *out = float_mandelbrot(32, 64);
    else if (!strcmp(name, "dmandel")) *out = double_mandelbrot(32, 64);
    else if (!strcmp(name, "qsort")) *out = quicksort(4096);
    else if (!strcmp(name, "alloc")) *out = alloc(5000);
    else return 0;
    return 1;
}

static const char *const names[] = {
    "sieve", "matmul", "fib", "calls", "fields", "intarray", "bytearray",
    "strbuf", "hashtable", "fmandel", "dmandel", "qsort", "alloc"
};

/* Runs one kernel n times and prints its line; 0 when there is no such kernel. */
static int measure(const char *name, int n) {
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    jint sum = 0, one = 0;
    for (int i = 0; i < n; i++) {
        if (!run_once(name, &one)) {
            fprintf(stderr, "no kernel %s\n", name);
            return 0;
        }
        sum = sum * 31 + one;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    long ms = (long)(t1.tv_sec - t0.tv_sec) * 1000 + (t1.tv_nsec - t0.tv_nsec) / 1000000;
    printf("kernel %s n %d checksum %d ms %ld\n", name, n, (int32_t)sum, ms);
    return 1;
}

/* Runs the kernel the arguments name ("all": each in turn) and prints its line. */
int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: kernels <name|all> <repeats>\n");
        return 2;
    }
    int n = atoi(argv[2]);
    if (strcmp(argv[1], "all") != 0) {
        return measure(argv[1], n) ? 0 : 2;
    }
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        measure(names[i], n);
    }
    return 0;
}
