// The render engine: lines, shapes and text in a window, through whichever graphics API works there.
//
// Any thread may call any function, but the drawing and presenting of one handle come from one thread at a time.
// Nothing here throws. Unless said otherwise the result is a RenderResult, and RENDER_ERR_INVALID_HANDLE for a handle
// that is not registered.
//
// A frame is any number of drawing calls followed by RENDER_Present. On Direct3D 11 and OpenGL, text and filled
// ellipses are drawn at once, while lines and polygons are batched until the present and so lie on top. GDI and
// Direct3D 9 draw no polygons, and DirectDraw draws none of this.
#pragma once

#include <render/types.h>

// Tries the requested back end and then those after it in the order Direct3D 11, Direct3D 9, DirectDraw, GDI, OpenGL;
// an unknown type starts at Direct3D 9. Null when none works. It may load libraries and start their threads, so it
// must not run under the loader lock.
void* RENDER_CALL RENDER_Create(const InitConfig* pInitConfig);

// A call in progress on another thread finishes first; the handle's objects go when it returns.
int32_t RENDER_CALL RENDER_Destroy(void* pHandle);

// The back end that the handle really got; RENDER_TYPE_NONE for an unknown handle.
RenderType RENDER_CALL RENDER_GetRenderType(void* pHandle);

// Direct3D 11 and OpenGL show the colour at once and start every later frame with it.
int32_t RENDER_CALL RENDER_ClearScreen(void* pHandle, const RenderColor* pColor);

// The style of the shapes that follow. Everything is copied; a refused style leaves the previous one.
int32_t RENDER_CALL RENDER_SetElementInfo(void* pHandle, const ElementInfo* pElementInfo);

// Joins two or more points.
int32_t RENDER_CALL RENDER_DrawLines(void* pHandle, const RenderPoint2D_* pPoints, uint32_t uPointsNum);

// A convex polygon of four or more points.
int32_t RENDER_CALL RENDER_DrawPolygon(void* pHandle, const RenderPoint2D_* pPoints, uint32_t uPointsNum);

int32_t RENDER_CALL RENDER_DrawEllipse(void* pHandle, const RenderRect* pCircumRect);

// A line through the points with the heads of an ArrowType. Their wings are 10 * fRate pixels long; fRate lies in
// 0.00001..10.
int32_t RENDER_CALL RENDER_DrawArrow(void* pHandle, int32_t eArrowType, const RenderPoint2D_* pPoints,
                                     uint32_t uPointNums, float fRate);

// The font of the texts that follow.
int32_t RENDER_CALL RENDER_SetFontInfo(void* pHandle, const FontInfo* pFontInfo);

// UTF-8 text whose top left corner lies inside the window, turned counter-clockwise by an angle in degrees. "\n"
// starts a line, an empty line ends the text, and a line is cut short of 500 bytes.
int32_t RENDER_CALL RENDER_DrawCharacters(void* pHandle, const char* pText, const RenderPoint2D_* pDrawLocation,
                                          float angle);

// The same, wrapped to the box's width and ended at its bottom. pCorners, when given, receives the four corners of
// the drawn block as eight coordinates.
int32_t RENDER_CALL RENDER_DrawCharactersByRect(void* pHandle, const char* pText, const RenderRect* pDrawActionRect,
                                                float angle, int32_t* pCorners);

// {0, 0, widest line, sum of the line heights}. All zero on failure, and always on the back ends with GDI text.
RenderRect RENDER_CALL RENDER_GetCharactersOccupancy(void* pHandle, const char* pText);

// Shows the frame.
int32_t RENDER_CALL RENDER_Present(void* pHandle);

// Ends a frame without showing it: whatever was drawn or batched since the last present is dropped. Only the caller
// knows where one frame ends and the next begins, so a caller that gives up on a frame must say so.
int32_t RENDER_CALL RENDER_DiscardFrame(void* pHandle);
