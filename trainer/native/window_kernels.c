/* The trainer's inner loops in C (loaded through ctypes by native.py):
 * the shape ids of a batch of boards, the pooled sums of the window network's
 * first stage and their gradient, and a plain scatter-add of rows. In torch
 * these steps materialise a [batch][2][squares][H] tensor and scatter the
 * table's gradient through a sort, several times slower on CPU.
 *
 * A "row" is one square of one half of one position: its four ids, and a
 * weight (1 / (width x height) for an empty square, 0 for an occupied one or
 * a wall); row r adds into output row r / squares. */
#include <stdint.h>

/* Shape ids of boards [count][rows][columns] (cells 0 empty, 1 own, 2
 * other, 3 wall; cells off the grid are walls). side_plain and side_swapped
 * map a side's base-4 code (nearest cell lowest) to its side index, with the
 * colours as they are and swapped. own and other: [count][rows * columns][4]. */
void window_ids(const int8_t *boards, int64_t count, int64_t rows, int64_t columns, const int32_t *side_plain,
                const int32_t *side_swapped, int32_t *own, int32_t *other, int threads) {
    static const int dx[4] = {1, 0, 1, 1}, dy[4] = {0, 1, -1, 1};
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t b = 0; b < count; ++b) {
        const int8_t *board = boards + b * rows * columns;
        for (int64_t y = 0; y < rows; ++y)
            for (int64_t x = 0; x < columns; ++x)
                for (int d = 0; d < 4; ++d) {
                    int code[2] = {0, 0};
                    for (int side = 0; side < 2; ++side) {
                        const int sign = side ? 1 : -1;
                        for (int j = 5; j >= 1; --j) {
                            const int64_t cx = x + sign * j * dx[d], cy = y + sign * j * dy[d];
                            const int cell = (cx < 0 || cy < 0 || cx >= columns || cy >= rows)
                                                 ? 3 : board[cy * columns + cx];
                            code[side] = code[side] * 4 + cell;
                        }
                    }
                    const int64_t at = ((b * rows + y) * columns + x) * 4 + d;
                    for (int swap = 0; swap < 2; ++swap) {
                        const int32_t *side_of = swap ? side_swapped : side_plain;
                        const int32_t l = side_of[code[0]], r = side_of[code[1]];
                        const int32_t big = l > r ? l : r, small = l > r ? r : l;
                        (swap ? other : own)[at] = big * (big + 1) / 2 + small;
                    }
                }
    }
}

/* The table rows of a square's four shape ids, one per direction. */
static inline void square_rows(const float *table, const int32_t *id, int64_t width, const float *rows[4]) {
    for (int d = 0; d < 4; ++d) rows[d] = table + (int64_t)id[d] * width;
}

/* Channel c of the square's vector before the clamp: its four rows summed. */
static inline float row_sum(const float *const rows[4], int64_t c) { return rows[0][c] + rows[1][c] + rows[2][c] + rows[3][c]; }

/* out[r / squares] += weight[r] x clamp(sum of the table rows of ids[r], 0, 1). */
void pool_forward(const int32_t *ids, const float *weight, int64_t row_count, int64_t squares, const float *table,
                  int64_t width, float *out, int threads) {
    const int64_t outputs = row_count / squares;
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t o = 0; o < outputs; ++o) {
        float *dst = out + o * width;
        for (int64_t r = o * squares; r < (o + 1) * squares; ++r) {
            if (weight[r] == 0) continue;
            const int32_t *id = ids + r * 4;
            const float *t[4];
            square_rows(table, id, width, t);
            for (int64_t c = 0; c < width; ++c) {
                float u = row_sum(t, c);
                u = u < 0 ? 0 : u > 1 ? 1 : u;
                dst[c] += weight[r] * u;
            }
        }
    }
}

/* The gradient of pool_forward: every table row of ids[r] gets
 * weight[r] x grad[r / squares] where 0 <= u <= 1 (channel by channel).
 * One thread: split by rows the threads would add into the same table rows,
 * split by channels they would share cache lines, and either is slower. */
void pool_backward(const int32_t *ids, const float *weight, int64_t row_count, int64_t squares, const float *table,
                   int64_t width, const float *grad, float *grad_table) {
    for (int64_t r = 0; r < row_count; ++r) {
        if (weight[r] == 0) continue;
        const int32_t *id = ids + r * 4;
        const float *g = grad + (r / squares) * width;
        float *d0 = grad_table + (int64_t)id[0] * width, *d1 = grad_table + (int64_t)id[1] * width;
        float *d2 = grad_table + (int64_t)id[2] * width, *d3 = grad_table + (int64_t)id[3] * width;
        const float *t[4];
        square_rows(table, id, width, t);
        for (int64_t c = 0; c < width; ++c) {
            const float u = row_sum(t, c);
            const float v = (u < 0 || u > 1) ? 0 : weight[r] * g[c];
            d0[c] += v;
            d1[c] += v;
            d2[c] += v;
            d3[c] += v;
        }
    }
}

/* out[ids[i][k]] += g[i] for every row i and each of its per_row ids. */
void scatter_rows(const int64_t *ids, int64_t rows, int64_t per_row, const float *g, int64_t width, float *out) {
    for (int64_t i = 0; i < rows; ++i) {
        const float *row = g + i * width;
        for (int64_t k = 0; k < per_row; ++k) {
            float *dst = out + ids[i * per_row + k] * width;
            for (int64_t c = 0; c < width; ++c) dst[c] += row[c];
        }
    }
}

/* The pooled sums and the per-square projections of the policy head in one
 * pass: for every row r whose weight is not 0 (an empty square), with a the
 * clamped sum of its four table rows (width channels),
 *   pooled[r / squares] += weight[r] x a
 *   proj[r][k] = sum_c heads[half][k][c] x a[c]   (k < projections)
 * where half = (r / squares) % 2 (rows are [position][half][square]) and
 * heads is [2][projections][width]; rows of weight 0 get proj 0. */
void square_forward(const int32_t *ids, const float *weight, int64_t row_count, int64_t squares, const float *table,
                    int64_t width, const float *heads, int64_t projections, float *pooled, float *proj,
                    int threads) {
    const int64_t outputs = row_count / squares;
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t o = 0; o < outputs; ++o) {
        float *dst = pooled + o * width;
        const float *head = heads + (o % 2) * projections * width;
        float a[256];
        for (int64_t r = o * squares; r < (o + 1) * squares; ++r) {
            float *p = proj + r * projections;
            for (int64_t k = 0; k < projections; ++k) p[k] = 0;
            if (weight[r] == 0) continue;
            const int32_t *id = ids + r * 4;
            const float *t[4];
            square_rows(table, id, width, t);
            for (int64_t c = 0; c < width; ++c) {
                float u = row_sum(t, c);
                a[c] = u < 0 ? 0 : u > 1 ? 1 : u;
                dst[c] += weight[r] * a[c];
            }
            for (int64_t k = 0; k < projections; ++k) {
                float sum = 0;
                for (int64_t c = 0; c < width; ++c) sum += head[k * width + c] * a[c];
                p[k] = sum;
            }
        }
    }
}

/* The gradient of square_forward: every table row of ids[r] gets, where
 * 0 <= u <= 1 (channel by channel), weight[r] x grad_pooled[r / squares][c]
 * + sum_k grad_proj[r][k] x heads[half][k][c]; grad_heads[half][k][c] gets
 * grad_proj[r][k] x a[c]. grad_table may be NULL (a table held fixed): then
 * only grad_heads is made. One thread, as pool_backward. */
void square_backward(const int32_t *ids, const float *weight, int64_t row_count, int64_t squares, const float *table,
                     int64_t width, const float *heads, int64_t projections, const float *grad_pooled,
                     const float *grad_proj, float *grad_table, float *grad_heads) {
    float v[256];
    for (int64_t r = 0; r < row_count; ++r) {
        if (weight[r] == 0) continue;
        const int64_t o = r / squares;
        const float *head = heads + (o % 2) * projections * width;
        float *grad_head = grad_heads + (o % 2) * projections * width;
        const float *gp = grad_pooled + o * width, *gk = grad_proj + r * projections;
        const int32_t *id = ids + r * 4;
        const float *t[4];
        square_rows(table, id, width, t);
        for (int64_t c = 0; c < width; ++c) {
            const float u = row_sum(t, c);
            const float a = u < 0 ? 0 : u > 1 ? 1 : u;
            float g = weight[r] * gp[c];
            for (int64_t k = 0; k < projections; ++k) {
                g += gk[k] * head[k * width + c];
                grad_head[k * width + c] += gk[k] * a;
            }
            v[c] = (u < 0 || u > 1) ? 0 : g;
        }
        if (!grad_table) continue;
        float *d0 = grad_table + (int64_t)id[0] * width, *d1 = grad_table + (int64_t)id[1] * width;
        float *d2 = grad_table + (int64_t)id[2] * width, *d3 = grad_table + (int64_t)id[3] * width;
        for (int64_t c = 0; c < width; ++c) {
            d0[c] += v[c];
            d1[c] += v[c];
            d2[c] += v[c];
            d3[c] += v[c];
        }
    }
}
