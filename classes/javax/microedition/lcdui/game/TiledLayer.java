/*
 * A grid of cells over a tile set cut from one image. A cell holds 0 (empty), a static
 * tile n >= 1, or an animated tile -k whose static tile the game changes in one place.
 * Painting draws only the cells that reach the Graphics' clip.
 */
package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

public class TiledLayer extends Layer {
    int cellHeight;
    int cellWidth;
    int rows;
    int columns;
    int[][] cells;
    Image image;
    int tileLimit;
    int[] tileX;
    int[] tileY;
    int[] animatedTiles;
    int animatedCount;

    public TiledLayer(int columns, int rows, Image image, int tileWidth, int tileHeight) {
        super(columns < 1 || tileWidth < 1 ? -1 : columns * tileWidth,
            rows < 1 || tileHeight < 1 ? -1 : rows * tileHeight);
        if (image == null) {
            throw new NullPointerException();
        }
        if (image.getWidth() % tileWidth != 0 || image.getHeight() % tileHeight != 0) {
            throw new IllegalArgumentException();
        }
        this.rows = rows;
        this.columns = columns;
        cells = new int[rows][columns];
        int n = (image.getWidth() / tileWidth) * (image.getHeight() / tileHeight);
        installTiles(image, n + 1, tileWidth, tileHeight, true);
    }

    public int createAnimatedTile(int staticTileIndex) {
        if (staticTileIndex < 0 || staticTileIndex >= tileLimit) {
            throw new IndexOutOfBoundsException();
        }
        if (animatedTiles == null) {
            animatedTiles = new int[4];
            animatedCount = 1;
        } else if (animatedCount == animatedTiles.length) {
            int[] bigger = new int[animatedTiles.length * 2];
            System.arraycopy(animatedTiles, 0, bigger, 0, animatedTiles.length);
            animatedTiles = bigger;
        }
        animatedTiles[animatedCount] = staticTileIndex;
        return -(animatedCount++);
    }

    public void setAnimatedTile(int animatedTileIndex, int staticTileIndex) {
        if (staticTileIndex < 0 || staticTileIndex >= tileLimit) {
            throw new IndexOutOfBoundsException();
        }
        checkAnimated(animatedTileIndex);
        animatedTiles[-animatedTileIndex] = staticTileIndex;
    }

    public int getAnimatedTile(int animatedTileIndex) {
        checkAnimated(animatedTileIndex);
        return animatedTiles[-animatedTileIndex];
    }

    public void setCell(int col, int row, int tileIndex) {
        checkCell(col, row);
        checkTile(tileIndex);
        cells[row][col] = tileIndex;
    }

    public int getCell(int col, int row) {
        checkCell(col, row);
        return cells[row][col];
    }

    public void fillCells(int col, int row, int numCols, int numRows, int tileIndex) {
        if (numCols < 0 || numRows < 0) {
            throw new IllegalArgumentException();
        }
        if (col < 0 || row < 0 || col >= columns || row >= rows || col + numCols > columns
                || row + numRows > rows) {
            throw new IndexOutOfBoundsException();
        }
        checkTile(tileIndex);
        for (int r = row; r < row + numRows; r++) {
            int[] line = cells[r];
            for (int c = col; c < col + numCols; c++) {
                line[c] = tileIndex;
            }
        }
    }

    public final int getCellWidth() {
        return cellWidth;
    }

    public final int getCellHeight() {
        return cellHeight;
    }

    public final int getColumns() {
        return columns;
    }

    public final int getRows() {
        return rows;
    }

    public void setStaticTileSet(Image image, int tileWidth, int tileHeight) {
        if (tileWidth < 1 || tileHeight < 1) {
            throw new IllegalArgumentException();
        }
        if (image == null) {
            throw new NullPointerException();
        }
        if (image.getWidth() % tileWidth != 0 || image.getHeight() % tileHeight != 0) {
            throw new IllegalArgumentException();
        }
        setWidthImpl(columns * tileWidth);
        setHeightImpl(rows * tileHeight);
        int n = (image.getWidth() / tileWidth) * (image.getHeight() / tileHeight);
        installTiles(image, n + 1, tileWidth, tileHeight, n >= tileLimit - 1);
    }

    public final void paint(Graphics g) {
        if (g == null) {
            throw new NullPointerException();
        }
        int clipX = g.getClipX();
        int clipY = g.getClipY();
        int left = clipX - cellWidth;
        int top = clipY - cellHeight;
        int right = clipX + g.getClipWidth();
        int bottom = clipY + g.getClipHeight();
        if (!visible) {
            return;
        }
        int ty = y;
        for (int row = 0; row < rows && ty < bottom; row++, ty += cellHeight) {
            if (ty < top) {
                continue;
            }
            int[] line = cells[row];
            int tx = x;
            for (int col = 0; col < columns && tx < right; col++, tx += cellWidth) {
                if (tx < left) {
                    continue;
                }
                int tile = line[col];
                if (tile < 0) {
                    tile = animatedTiles[-tile];
                }
                if (tile != 0) {
                    g.drawRegion(image, tileX[tile], tileY[tile], cellWidth, cellHeight, Sprite.TRANS_NONE,
                        tx, ty, Graphics.TOP | Graphics.LEFT);
                }
            }
        }
    }

    /** The static tile a cell value shows (0 for none). */
    int staticTileOf(int cell) {
        return cell < 0 ? animatedTiles[-cell] : cell;
    }

    /** Sets the tile set: size, image, tile corners; without keep, an empty grid. */
    private void installTiles(Image img, int limit, int tileWidth, int tileHeight, boolean keep) {
        cellWidth = tileWidth;
        cellHeight = tileHeight;
        image = img;
        tileLimit = limit;
        tileX = new int[limit];
        tileY = new int[limit];
        if (!keep) {
            for (int r = 0; r < rows; r++) {
                int[] line = cells[r];
                for (int c = 0; c < columns; c++) {
                    line[c] = 0;
                }
            }
            animatedTiles = null;
            animatedCount = 0;
        }
        int t = 1;
        for (int ty = 0; ty + tileHeight <= img.getHeight(); ty += tileHeight) {
            for (int tx = 0; tx + tileWidth <= img.getWidth(); tx += tileWidth) {
                tileX[t] = tx;
                tileY[t] = ty;
                t++;
            }
        }
    }

    /** Refuses a cell outside the grid. */
    private void checkCell(int col, int row) {
        if (col < 0 || col >= columns || row < 0 || row >= rows) {
            throw new IndexOutOfBoundsException();
        }
    }

    /** Refuses a static tile past the set or an animated tile that does not exist. */
    private void checkTile(int tileIndex) {
        if (tileIndex > 0 && tileIndex >= tileLimit) {
            throw new IndexOutOfBoundsException();
        }
        if (tileIndex < 0 && (animatedTiles == null || tileIndex <= -animatedCount)) {
            throw new IndexOutOfBoundsException();
        }
    }

    /** Refuses an animated index that names no animated tile. */
    private void checkAnimated(int animatedTileIndex) {
        if (animatedTiles == null || animatedTileIndex >= 0 || animatedTileIndex <= -animatedCount) {
            throw new IndexOutOfBoundsException();
        }
    }
}
