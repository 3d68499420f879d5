#pragma once
// The page size of an image written as a PDF page (defined in ImgIOPdf.cpp).

// A page side in points for Pixels at Dpi pixels per inch (96 when Dpi is not positive).
int PdfPagePoints(int Pixels, int Dpi);
