#pragma once
// Thumbnails for a source browser's file list (the batch pages' and the contact sheet's): each
// file row without a final picture is made on a thread pool and handed to the GUI thread, where
// it is kept only while the request is still wanted and the row still names the same file.

#include <functional>

class QThreadPool;
class TFileListView;
class TThumbMaker;

// Sets Maker up for Width x Height pictures of a list or a preview: it never waits for a file
// another program holds open.
void PrepareListThumbMaker(TThumbMaker &Maker, int Width, int Height, bool AutoOrientation);

// Queues the rows of List on Pool at the size of List's thumbnail cells. StillWanted runs on the
// GUI thread before each result is kept (a newer request or a closed window answers false).
void QueueListThumbnails(TFileListView &List, QThreadPool &Pool, bool AutoOrientation,
                         std::function<bool()> StillWanted);
