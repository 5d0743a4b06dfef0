/* ball.h - the ball's image, made once at start-up: a disc of colours 1..15,
 * brighter towards its middle, colour 0 (transparent) outside.
 */
#define BALL_RADIUS 7

static void make_ball(BYTE far *image)
{
    int x, y, d;

    for (y = 0; y < SPRITE_H; y++)
        for (x = 0; x < SPRITE_W; x++) {
            d = (x - 7) * (x - 7) + (y - 7) * (y - 7);
            image[y * SPRITE_W + x] = d > BALL_RADIUS * BALL_RADIUS ? 0 : (BYTE)(15 - d / 4);
        }
}
