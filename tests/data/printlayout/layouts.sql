-- Stored layouts for the loader's tests, written from the stored columns of each class.
--   100  a layout whose optional columns are all Null, with gaps, 0 and a shared Index,
--        legend items, header rows and line points stored out of order
--   200  a template (X = Y = -1); 201 only X is -1; 202 X is Null: both count as templates
--   300  a layout whose scale bar has no Left: the load fails half way
--   301  a layout whose text box has a Width that is no number

INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow], [Device], [PaperSize], [Orientation])
VALUES (100, NULL, 1500.5, -250.25, 2500.1234, 11, 12, 13, 14, NULL, -1, NULL, NULL, 2);
INSERT INTO [T_印刷レイヤ] ([No], [Code], [Draw], [Raster]) VALUES (100, 'A', -1, NULL);

-- Index 1: a legend with every optional column Null; its items stored rows 2, 1.
INSERT INTO [T_印刷凡例] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], [TitleText], [SeparateValue],
  [TitleFontName], [TitleFontBold], [TitleFontItalic], [TitleFontSize], [TitleFontStrikethru], [TitleFontUnderline],
  [ListFontName], [ListFontBold], [ListFontItalic], [ListFontSize], [ListFontStrikethru], [ListFontUnderline], [ShowBorder])
VALUES (100, 1, 100, 200, 3000, 2000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'ＭＳ 明朝', -1, 0, 12, 0, -1, NULL);
INSERT INTO [T_印刷凡例項目] ([No], [Index], [Row], [Text], [IconType], [IconStyle], [IconColor], [IconBMP])
VALUES (100, 1, 2, '二行目', 2, 3, 255, 'p.png');
INSERT INTO [T_印刷凡例項目] ([No], [Index], [Row], [Text], [IconType], [IconStyle], [IconColor], [IconBMP])
VALUES (100, 1, 1, NULL, NULL, NULL, NULL, NULL);

-- Index 3 twice (a text box, then a table read later), nothing at 2.
INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [LineX], [LineY], [ShowTitle], [TitleText],
  [TitleFontName], [TitleFontBold], [TitleFontItalic], [TitleFontSize], [TitleFontStrikethru], [TitleFontUnderline],
  [TextFontName], [TextFontBold], [TextFontItalic], [TextFontSize], [TextFontStrikethru], [TextFontUnderline],
  [Text], [ShowBorder], [BackColor], [TextColor], [BorderColor], [BorderWidth])
VALUES (100, 3, 10, 20, 30, 40, NULL, NULL, -1, 'テキスト', NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, NULL, NULL, -1, NULL, NULL, NULL, NULL);

-- A table of 3 columns and 2 rows; the cell (2, 2) has Null colours and alignment.
INSERT INTO [T_印刷表] ([No], [Index], [Left], [Top], [Width], [Height], [LineX], [LineY], [ShowTitle], [TitleText],
  [TitleFontName], [TitleFontBold], [TitleFontItalic], [TitleFontSize], [TitleFontStrikethru], [TitleFontUnderline],
  [ShowBorder], [ShowLine], [MaxCols], [MaxRows])
VALUES (100, 3, 500, 600, 4000, 1500, 700, 800, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, -1, NULL, 3, 2);
INSERT INTO [T_印刷表項目] ([No], [Index], [Row], [Col], [Text], [FontName], [FontBold], [FontItalic], [FontSize], [FontStrikethru], [FontUnderline], [BackColor], [TextColor], [Align], [ColWidth], [RowHeight])
VALUES (100, 3, 2, 2, '中', 'ＭＳ ゴシック', -1, 0, 8, 0, 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO [T_印刷表項目] ([No], [Index], [Row], [Col], [Text], [FontName], [FontBold], [FontItalic], [FontSize], [FontStrikethru], [FontUnderline], [BackColor], [TextColor], [Align], [ColWidth], [RowHeight])
VALUES (100, 3, 1, 1, '左上', NULL, NULL, NULL, NULL, NULL, NULL, 65280, 255, 1, 0.5, 0.25);
INSERT INTO [T_印刷表項目] ([No], [Index], [Row], [Col], [Text], [FontName], [FontBold], [FontItalic], [FontSize], [FontStrikethru], [FontUnderline], [BackColor], [TextColor], [Align], [ColWidth], [RowHeight])
VALUES (100, 3, 1, 3, NULL, 'ＭＳ ゴシック', 0, 0, 9, 0, 0, 0, 0, 0, 0.2, NULL);
INSERT INTO [T_印刷表項目] ([No], [Index], [Row], [Col], [Text], [FontName], [FontBold], [FontItalic], [FontSize], [FontStrikethru], [FontUnderline], [BackColor], [TextColor], [Align], [ColWidth], [RowHeight])
VALUES (100, 3, 2, 1, '', 'ＭＳ ゴシック', 0, 0, 9, 0, 0, 0, 0, 0, NULL, 0.75);

-- Index 0: a picture without a name.
INSERT INTO [T_印刷画像] ([No], [Index], [Left], [Top], [Width], [Height], [FileName], [Stretch])
VALUES (100, 0, 1, 2, 3, 4, NULL, NULL);

-- Index 9 (gaps before it): a picture report with Null texts, its headers stored rows 2, 1.
INSERT INTO [T_印刷写真票] ([No], [Index], [Left], [Top], [Width], [Height], [VSplit], [TextSplit], [Title1], [Title2], [Text1], [Text2],
  [LineX], [LineY], [ShowText2], [TextColor], [HeaderColor], [ImgFileName],
  [TextFontName], [TextFontBold], [TextFontItalic], [TextFontSize], [TextFontStrikethru], [TextFontUnderline])
VALUES (100, 9, 50, 60, 5000, 4000, 0.3, 0.6, NULL, '題2', NULL, '本文2', NULL, NULL, NULL, 12, 34, 'photo.jpg',
  NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO [T_印刷写真票ヘッダ] ([No], [Index], [Row], [Header], [Text]) VALUES (100, 9, 2, '日付', NULL);
INSERT INTO [T_印刷写真票ヘッダ] ([No], [Index], [Row], [Header], [Text]) VALUES (100, 9, 1, '番号', '7');

-- Index 5: a line with Null style, its points stored 3, 1, 2.
INSERT INTO [T_印刷ライン] ([No], [Index], [LineType], [Weight], [Color]) VALUES (100, 5, NULL, NULL, NULL);
INSERT INTO [T_印刷ライン座標] ([No], [Index], [PtIndex], [X], [Y]) VALUES (100, 5, 3, 30, 300);
INSERT INTO [T_印刷ライン座標] ([No], [Index], [PtIndex], [X], [Y]) VALUES (100, 5, 1, 10.5, NULL);
INSERT INTO [T_印刷ライン座標] ([No], [Index], [PtIndex], [X], [Y]) VALUES (100, 5, 2, 20, 200);

-- Index 6: a rectangle with Null style.
INSERT INTO [T_印刷矩形] ([No], [Index], [Left], [Top], [Width], [Height], [LineType], [Weight], [Mode], [RotateDeg], [Color], [FillColor], [FillInner])
VALUES (100, 6, 1000, 1100, 1200, 1300, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Index 7 and 8: two north arrows, angles out of range.
INSERT INTO [T_印刷方位] ([No], [Index], [Left], [Top], [Width], [Height], [Angle], [ShowBorder], [Show]) VALUES (100, 7, 1, 1, 900, 900, 400, -1, -1);
INSERT INTO [T_印刷方位] ([No], [Index], [Left], [Top], [Width], [Height], [Angle], [ShowBorder], [Show]) VALUES (100, 8, 2, 2, 900, 900, -5, NULL, NULL);

-- Index 10: a scale bar with Null grid and fonts.
INSERT INTO [T_印刷縮尺] ([No], [Index], [Left], [Top], [Width], [Height], [Grid], [Show], [ShowBorder],
  [ScaleFontName], [ScaleFontBold], [ScaleFontItalic], [ScaleFontSize], [ScaleFontStrikethru], [ScaleFontUnderline],
  [GridFontName], [GridFontBold], [GridFontItalic], [GridFontSize], [GridFontStrikethru], [GridFontUnderline])
VALUES (100, 10, 3000, 3100, 3200, 600, NULL, -1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'ＭＳ 明朝', 0, -1, 11, -1, 0);

-- Templates.
INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow], [Device], [PaperSize], [Orientation])
VALUES (200, '雛形', -1, -1, 5000, 5, 6, 7, 8, -1, 0, '事務所', 8, 2);
INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], [TextFontBold], [TextFontItalic], [TextFontStrikethru], [TextFontUnderline], [ShowBorder], [Text])
VALUES (200, 1, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, '雛形の文');
INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow])
VALUES (201, '片側', -1, 300, 5000, 1, 1, 1, 1, 0, 0);
INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow])
VALUES (202, '座標なし', NULL, 300, 5000, 1, 1, 1, 1, 0, 0);

-- Failing layouts: the rows before the failing one are read, none of it may stay.
INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow], [Device], [PaperSize], [Orientation])
VALUES (300, '壊れた設定', 1, 2, 3000, 9, 9, 9, 9, -1, -1, '別の機械', 11, 1);
INSERT INTO [T_印刷レイヤ] ([No], [Code], [Draw], [Raster]) VALUES (300, 'A', 0, NULL);
INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], [ShowBorder]) VALUES (300, 1, 1, 2, 3, 4, 0, 0);
INSERT INTO [T_印刷縮尺] ([No], [Index], [Left], [Top], [Width], [Height], [Show], [ShowBorder]) VALUES (300, 2, NULL, 2, 3, 4, -1, 0);
INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], [MarginType], [MarginShow])
VALUES (301, '幅が文字', 1, 2, 3000, 9, 9, 9, 9, 0, 0);
INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], [ShowBorder]) VALUES (301, 1, 1, 2, 'ひろい', 4, 0, 0);
