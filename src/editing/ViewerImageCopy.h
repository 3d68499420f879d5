#pragma once
// The viewer's image as the tools take it: with its edits and parameters, only the selection's
// box (white outside its outline) when there is one.

class TImgView;
class TViewerDocument;

// False when the viewer is empty (View then unchanged).
bool CopyViewerImageTo(TViewerDocument &Viewer, TImgView &View);
// The selection's box of From into To's bitmap: the selected pixels, the others white; alpha
// only when From has it. False without a selection.
bool CopySelectionTo(TImgView &From, TImgView &To);
