/*
 * A small HTTP load client: CONNECTIONS threads each open one connection per
 * request, send one POST, and read the answer to its last byte (the end of
 * the connection, or Content-Length bytes after the head). A request's time
 * runs from the start of connect() to that last byte, so connection stalls
 * (a full listen queue, a SYN retry) count in full.
 *
 *   loadclient PORT PATH BODY CONNECTIONS SECONDS
 *
 * Prints one line: requests, errors, requests/s, p50, p99 and max in
 * microseconds. Talks to 127.0.0.1 only.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

struct worker {
    pthread_t thread;
    uint64_t *times;
    size_t count, capacity;
    size_t errors;
};

static int port;
static char request[8192];
static size_t request_length;
static uint64_t deadline_ns;

static uint64_t now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

/* Length of the body the head announces, or -1 when it names none. */
static long content_length(const char *head, size_t n)
{
    const char *name = "content-length:";
    for (size_t i = 0; i + 15 < n; ++i) {
        if ((i == 0 || head[i - 1] == '\n') && strncasecmp(head + i, name, 15) == 0)
            return strtol(head + i + 15, NULL, 10);
    }
    return -1;
}

/* One request on a new connection; 0 when a whole answer arrived. */
static int one_request(void)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result = -1;
    if (connect(fd, (struct sockaddr *)&address, sizeof address) != 0)
        goto done;
    for (size_t sent = 0; sent < request_length;) {
        ssize_t n = write(fd, request + sent, request_length - sent);
        if (n <= 0)
            goto done;
        sent += (size_t)n;
    }
    /* The head (and what follows it in the same reads) is kept for parsing;
       later bytes are only counted. */
    char head[4096];
    size_t kept = 0, total = 0;
    long head_end = -1, body_length = -1;
    for (;;) {
        char buffer[16384];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            goto done;
        if (n == 0)
            break;
        if (kept < sizeof head) {
            size_t take = (size_t)n < sizeof head - kept ? (size_t)n : sizeof head - kept;
            memcpy(head + kept, buffer, take);
            kept += take;
        }
        total += (size_t)n;
        if (head_end < 0) {
            /* Heads end with a blank line, CRLF or bare LF (the bridge's). */
            char *end = memmem(head, kept, "\r\n\r\n", 4);
            char *bare = memmem(head, kept, "\n\n", 2);
            if (bare && (!end || bare < end)) {
                head_end = bare - head + 2;
                body_length = content_length(head, (size_t)head_end);
            } else if (end) {
                head_end = end - head + 4;
                body_length = content_length(head, (size_t)head_end);
            } else if (kept == sizeof head) {
                goto done;
            }
        }
        if (head_end >= 0 && body_length >= 0 && total >= (size_t)(head_end + body_length))
            break;
    }
    result = (head_end >= 0 && strncmp(head, "HTTP/1.", 7) == 0 && head[9] == '2') ? 0 : -1;
done:
    close(fd);
    return result;
}

static void *run(void *arg)
{
    struct worker *w = arg;
    while (now_ns() < deadline_ns) {
        uint64_t t0 = now_ns();
        if (one_request() != 0) {
            ++w->errors;
            continue;
        }
        uint64_t t1 = now_ns();
        if (w->count == w->capacity) {
            w->capacity = w->capacity ? w->capacity * 2 : 1024;
            w->times = realloc(w->times, w->capacity * sizeof *w->times);
            if (!w->times) {
                perror("loadclient");
                exit(1);
            }
        }
        w->times[w->count++] = (t1 - t0) / 1000;
    }
    return NULL;
}

static int by_value(const void *a, const void *b)
{
    uint64_t x = *(const uint64_t *)a, y = *(const uint64_t *)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: loadclient PORT PATH BODY CONNECTIONS SECONDS\n");
        return 2;
    }
    port = atoi(argv[1]);
    const char *path = argv[2], *body = argv[3];
    int connections = atoi(argv[4]);
    double seconds = atof(argv[5]);
    if (port <= 0 || port > 65535 || connections <= 0 || seconds <= 0) {
        fprintf(stderr, "loadclient: bad arguments\n");
        return 2;
    }
    int n = snprintf(request, sizeof request,
                     "POST %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
                     "Content-Length: %zu\r\nConnection: close\r\n\r\n%s",
                     path, port, strlen(body), body);
    if (n <= 0 || (size_t)n >= sizeof request) {
        fprintf(stderr, "loadclient: request too long\n");
        return 2;
    }
    request_length = (size_t)n;

    struct worker *workers = calloc((size_t)connections, sizeof *workers);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    uint64_t start = now_ns();
    deadline_ns = start + (uint64_t)(seconds * 1e9);
    for (int i = 0; i < connections; ++i) {
        if (pthread_create(&workers[i].thread, &attributes, run, &workers[i]) != 0) {
            perror("loadclient: thread");
            return 1;
        }
    }
    size_t total = 0, errors = 0;
    for (int i = 0; i < connections; ++i) {
        pthread_join(workers[i].thread, NULL);
        total += workers[i].count;
        errors += workers[i].errors;
    }
    double elapsed = (double)(now_ns() - start) / 1e9;
    uint64_t *all = malloc((total ? total : 1) * sizeof *all);
    size_t k = 0;
    for (int i = 0; i < connections; ++i) {
        memcpy(all + k, workers[i].times, workers[i].count * sizeof *all);
        k += workers[i].count;
        free(workers[i].times);
    }
    qsort(all, total, sizeof *all, by_value);
    uint64_t p50 = total ? all[total / 2] : 0;
    uint64_t p99 = total ? all[(size_t)((double)(total - 1) * 0.99)] : 0;
    uint64_t max = total ? all[total - 1] : 0;
    printf("requests=%zu errors=%zu rps=%.0f p50_us=%llu p99_us=%llu max_us=%llu\n", total, errors,
           (double)total / elapsed, (unsigned long long)p50, (unsigned long long)p99, (unsigned long long)max);
    free(all);
    free(workers);
    return 0;
}
