#pragma once
// The pictures of an open document: inserting an image file, and the images kept with the item.
#include <cstdint>
#include <string>
#include <vector>

#include "views/doc_view.h"

class Store;

namespace views {

// The source for an image file named `name` with these bytes: the source of an image already in
// the document with the same bytes, else "docx-media:" and the name, made distinct ("photo-2.png")
// when another image holds that source.
std::string image_source(const DocView& doc, const std::string& name, const std::vector<uint8_t>& bytes);

// Puts decoded pixels and bytes into both maps under the source and keeps the bytes with the item
// (when `item_id` is not empty). False when the bytes do not decode; nothing changes then.
bool add_image(DocView& doc, Store& store, const std::string& item_id, const std::string& src,
               std::vector<uint8_t> bytes, const render::ImageDecoder* decoder);

// Fills both maps from the images kept with the item; an image that does not decode keeps only its
// bytes.
void load_images(DocView& doc, Store& store, const std::string& item_id, const render::ImageDecoder* decoder);

// Asks for an image file (png, jpg, jpeg, gif, webp) and places it at the selection of the
// document, kept with the item; a cancelled dialog, an unreadable file and bytes that do not
// decode change nothing.
void insert_image(DocView& doc, ViewCtx& ctx);

}  // namespace views
