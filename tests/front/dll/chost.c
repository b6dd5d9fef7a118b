/* The header is plain C, and the import library leads to the exports. */
#include <korvel.h>

int main(void)
{
    return KORVEL_SetLogLevel("C", KORVEL_LEVEL_INFO) != KORVEL_OK ||
           KORVEL_SendStatisticMessage(0, KORVEL_STAT_PLAY_MODE, 0, 0, 0, NULL) != KORVEL_ERR_NOT_OPEN;
}
