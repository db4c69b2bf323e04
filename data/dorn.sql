-- The template project database dorn.mdb: every new project's database is a copy of it.
-- The build runs this script into build/bin/dorn.mdb. Declared types are those the
-- database layer maps to field types: BOOLEAN yes/no, SMALLINT 16-bit, INTEGER 32-bit,
-- CURRENCY four-decimal fixed point, SINGLE, DOUBLE, VARCHAR(n) text, LONGTEXT memo.
-- Tables are added here, never in a second script; attribute tables A_<code> are made
-- per layer by the program.

-- The layer table: one row per layer, No from 1 in display-list order.
CREATE TABLE [T_レイヤ] (
  [No] INTEGER NOT NULL,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT,
  [Draw] BOOLEAN,
  [FileType] VARCHAR(255) COLLATE NOCASE,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [Width] SMALLINT,
  [FillMode] BOOLEAN,
  [PgnMode] BOOLEAN,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontSize] SMALLINT,
  [FontPos] SMALLINT,
  [FontStyle] INTEGER,
  [AtrLabNo] INTEGER,
  [FontUline] SMALLINT,
  [FontStrike] SMALLINT,
  [Index] INTEGER,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [MinScale] INTEGER,
  [MaxScale] CURRENCY,
  [IsActive] BOOLEAN,
  [IsEdit] BOOLEAN,
  [BMPPos] SMALLINT,
  [FontColorR] SMALLINT,
  [FontColorG] SMALLINT,
  [FontColorB] SMALLINT,
  [ColorR2] SMALLINT,
  [ColorG2] SMALLINT,
  [ColorB2] SMALLINT,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [IsLabelOnly] BOOLEAN,
  [IsSubLayer] BOOLEAN,
  [ZMax] DOUBLE,
  [ZMin] DOUBLE
);
CREATE INDEX [T_レイヤ$No] ON [T_レイヤ] ([No]);

-- Registered raster images: one row per image of a raster layer RST<nnnn>.
CREATE TABLE [T_ラスタ] (
  [No] INTEGER NOT NULL,
  [RstCode] VARCHAR(255) COLLATE NOCASE,
  [FileName] VARCHAR(255) COLLATE NOCASE,
  [GISX1] DOUBLE,
  [GISY1] DOUBLE,
  [GISX2] DOUBLE,
  [GISY2] DOUBLE,
  [ImgX1] DOUBLE,
  [ImgY1] DOUBLE,
  [ImgX2] DOUBLE,
  [ImgY2] DOUBLE
);
CREATE UNIQUE INDEX [T_ラスタ$No] ON [T_ラスタ] ([No]);
CREATE INDEX [T_ラスタ$RstCode] ON [T_ラスタ] ([RstCode], [FileName]);

-- Thematic classification of a layer: its heading, its classes and their conditions.
CREATE TABLE [T_サブレイヤ] (
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Title] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT
);
CREATE INDEX [T_サブレイヤ$Code] ON [T_サブレイヤ] ([Code]);

CREATE TABLE [T_サブレイヤ設定] (
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Index] INTEGER,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [Style] SMALLINT,
  [PgnStyle] SMALLINT,
  [PgnMode] BOOLEAN,
  [FillMode] BOOLEAN,
  [ColorR] SMALLINT,
  [ColorG] SMALLINT,
  [ColorB] SMALLINT,
  [PgnColorR] SMALLINT,
  [PgnColorG] SMALLINT,
  [PgnColorB] SMALLINT,
  [BMPPath] VARCHAR(255) COLLATE NOCASE,
  [BMPAPath] VARCHAR(255) COLLATE NOCASE,
  [BMPUseScale] BOOLEAN,
  [BMPMinScale] DOUBLE,
  [BMPMaxScale] DOUBLE,
  [BMPPos] SMALLINT,
  [Weight] SMALLINT
);
CREATE INDEX [T_サブレイヤ設定$Code] ON [T_サブレイヤ設定] ([Code], [Index]);

CREATE TABLE [T_サブレイヤ条件] (
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Index] INTEGER,
  [No] INTEGER,
  [Condition] SMALLINT,
  [Field] SMALLINT,
  [Data] VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [T_サブレイヤ条件$Code] ON [T_サブレイヤ条件] ([Code], [Index], [No]);

-- Saved searches and their conditions.
CREATE TABLE [T_検索] (
  [Index] INTEGER,
  [Title] VARCHAR(255) COLLATE NOCASE,
  [Type] SMALLINT
);
CREATE INDEX [T_検索$Index] ON [T_検索] ([Index]);

CREATE TABLE [T_検索条件] (
  [Index] INTEGER,
  [No] INTEGER,
  [Data] VARCHAR(255) COLLATE NOCASE,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Field] VARCHAR(255) COLLATE NOCASE,
  [Option] SMALLINT
);
CREATE INDEX [T_検索条件$Index] ON [T_検索条件] ([Index], [No]);

-- Files registered for a feature (LCode, Group, ID): pictures and applications.
CREATE TABLE [T_画像] (
  [LCode] VARCHAR(255) COLLATE NOCASE,
  [Group] INTEGER,
  [ID] INTEGER,
  [Index] INTEGER,
  [Title] VARCHAR(255) COLLATE NOCASE,
  [FileName] VARCHAR(255) COLLATE NOCASE,
  [Key] VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [T_画像$Feature] ON [T_画像] ([LCode], [ID], [Group]);

CREATE TABLE [T_APP呼出] (
  [LCode] VARCHAR(255) COLLATE NOCASE,
  [Group] INTEGER,
  [ID] INTEGER,
  [Index] INTEGER,
  [Title] VARCHAR(255) COLLATE NOCASE,
  [FileName] VARCHAR(255) COLLATE NOCASE,
  [Key] VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [T_APP呼出$Feature] ON [T_APP呼出] ([LCode], [ID], [Group]);

-- Print layouts: the page row of each layout or template (X = Y = -1), its layer and
-- raster visibility, and one table per kind of page object with its child rows. Every
-- table whose name begins with T_印刷 carries the layout number in No.
CREATE TABLE [T_印刷] (
  [No] INTEGER,
  [Name] VARCHAR(255) COLLATE NOCASE,
  [X] DOUBLE,
  [Y] DOUBLE,
  [Zoom] CURRENCY,
  [MLeft] INTEGER,
  [MRight] INTEGER,
  [MTop] INTEGER,
  [MBottom] INTEGER,
  [MarginType] BOOLEAN,
  [MarginShow] BOOLEAN,
  [Device] VARCHAR(255) COLLATE NOCASE,
  [PaperSize] INTEGER,
  [Orientation] INTEGER
);
CREATE INDEX [T_印刷$No] ON [T_印刷] ([No]);

CREATE TABLE [T_印刷レイヤ] (
  [No] INTEGER,
  [Code] VARCHAR(255) COLLATE NOCASE,
  [Draw] BOOLEAN,
  [Raster] BOOLEAN
);
CREATE INDEX [T_印刷レイヤ$No] ON [T_印刷レイヤ] ([No]);

CREATE TABLE [T_印刷凡例] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [ShowTitle] BOOLEAN,
  [TitleText] VARCHAR(255) COLLATE NOCASE,
  [SeparateValue] SINGLE,
  [TitleFontName] VARCHAR(255) COLLATE NOCASE,
  [TitleFontBold] BOOLEAN,
  [TitleFontItalic] BOOLEAN,
  [TitleFontSize] CURRENCY,
  [TitleFontStrikethru] BOOLEAN,
  [TitleFontUnderline] BOOLEAN,
  [ListFontName] VARCHAR(255) COLLATE NOCASE,
  [ListFontBold] BOOLEAN,
  [ListFontItalic] BOOLEAN,
  [ListFontSize] CURRENCY,
  [ListFontStrikethru] BOOLEAN,
  [ListFontUnderline] BOOLEAN,
  [ShowBorder] BOOLEAN
);
CREATE INDEX [T_印刷凡例$No] ON [T_印刷凡例] ([No]);

CREATE TABLE [T_印刷凡例項目] (
  [No] INTEGER,
  [Index] INTEGER,
  [Row] INTEGER,
  [Text] VARCHAR(255) COLLATE NOCASE,
  [IconType] SMALLINT,
  [IconStyle] SMALLINT,
  [IconColor] INTEGER,
  [IconBMP] VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [T_印刷凡例項目$No] ON [T_印刷凡例項目] ([No]);

CREATE TABLE [T_印刷テキスト] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [LineX] INTEGER,
  [LineY] INTEGER,
  [ShowTitle] BOOLEAN,
  [TitleText] VARCHAR(255) COLLATE NOCASE,
  [TitleFontName] VARCHAR(255) COLLATE NOCASE,
  [TitleFontBold] BOOLEAN,
  [TitleFontItalic] BOOLEAN,
  [TitleFontSize] CURRENCY,
  [TitleFontStrikethru] BOOLEAN,
  [TitleFontUnderline] BOOLEAN,
  [TextFontName] VARCHAR(255) COLLATE NOCASE,
  [TextFontBold] BOOLEAN,
  [TextFontItalic] BOOLEAN,
  [TextFontSize] CURRENCY,
  [TextFontStrikethru] BOOLEAN,
  [TextFontUnderline] BOOLEAN,
  [Text] LONGTEXT COLLATE NOCASE,
  [ShowBorder] BOOLEAN,
  [BackColor] INTEGER,
  [TextColor] INTEGER,
  [BorderColor] INTEGER,
  [BorderWidth] INTEGER
);
CREATE INDEX [T_印刷テキスト$No] ON [T_印刷テキスト] ([No]);

CREATE TABLE [T_印刷表] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [LineX] INTEGER,
  [LineY] INTEGER,
  [ShowTitle] BOOLEAN,
  [TitleText] VARCHAR(255) COLLATE NOCASE,
  [TitleFontName] VARCHAR(255) COLLATE NOCASE,
  [TitleFontBold] BOOLEAN,
  [TitleFontItalic] BOOLEAN,
  [TitleFontSize] CURRENCY,
  [TitleFontStrikethru] BOOLEAN,
  [TitleFontUnderline] BOOLEAN,
  [ShowBorder] BOOLEAN,
  [ShowLine] BOOLEAN,
  [MaxCols] SMALLINT,
  [MaxRows] SMALLINT
);
CREATE INDEX [T_印刷表$No] ON [T_印刷表] ([No]);

CREATE TABLE [T_印刷表項目] (
  [No] INTEGER,
  [Index] INTEGER,
  [Row] INTEGER,
  [Col] INTEGER,
  [Text] VARCHAR(255) COLLATE NOCASE,
  [FontName] VARCHAR(255) COLLATE NOCASE,
  [FontBold] BOOLEAN,
  [FontItalic] BOOLEAN,
  [FontSize] CURRENCY,
  [FontStrikethru] BOOLEAN,
  [FontUnderline] BOOLEAN,
  [BackColor] INTEGER,
  [TextColor] INTEGER,
  [Align] SMALLINT,
  [ColWidth] SINGLE,
  [RowHeight] SINGLE
);
CREATE INDEX [T_印刷表項目$No] ON [T_印刷表項目] ([No]);

CREATE TABLE [T_印刷画像] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [FileName] VARCHAR(255) COLLATE NOCASE,
  [Stretch] BOOLEAN
);
CREATE INDEX [T_印刷画像$No] ON [T_印刷画像] ([No]);

CREATE TABLE [T_印刷写真票] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [VSplit] DOUBLE,
  [TextSplit] DOUBLE,
  [Title1] VARCHAR(255) COLLATE NOCASE,
  [Title2] VARCHAR(255) COLLATE NOCASE,
  [Text1] LONGTEXT COLLATE NOCASE,
  [Text2] LONGTEXT COLLATE NOCASE,
  [LineX] INTEGER,
  [LineY] INTEGER,
  [ShowText2] BOOLEAN,
  [TextColor] INTEGER,
  [HeaderColor] INTEGER,
  [ImgFileName] VARCHAR(255) COLLATE NOCASE,
  [TextFontName] VARCHAR(255) COLLATE NOCASE,
  [TextFontBold] BOOLEAN,
  [TextFontItalic] BOOLEAN,
  [TextFontSize] CURRENCY,
  [TextFontStrikethru] BOOLEAN,
  [TextFontUnderline] BOOLEAN
);
CREATE INDEX [T_印刷写真票$No] ON [T_印刷写真票] ([No]);

CREATE TABLE [T_印刷写真票ヘッダ] (
  [No] INTEGER,
  [Index] INTEGER,
  [Row] INTEGER,
  [Header] VARCHAR(255) COLLATE NOCASE,
  [Text] VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [T_印刷写真票ヘッダ$No] ON [T_印刷写真票ヘッダ] ([No]);

CREATE TABLE [T_印刷ライン] (
  [No] INTEGER,
  [Index] INTEGER,
  [LineType] SMALLINT,
  [Weight] SINGLE,
  [Color] INTEGER
);
CREATE INDEX [T_印刷ライン$No] ON [T_印刷ライン] ([No]);

CREATE TABLE [T_印刷ライン座標] (
  [No] INTEGER,
  [Index] INTEGER,
  [PtIndex] INTEGER,
  [X] INTEGER,
  [Y] INTEGER
);
CREATE INDEX [T_印刷ライン座標$No] ON [T_印刷ライン座標] ([No]);

CREATE TABLE [T_印刷矩形] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [LineType] SMALLINT,
  [Weight] SINGLE,
  [Mode] SMALLINT,
  [RotateDeg] INTEGER,
  [Color] INTEGER,
  [FillColor] INTEGER,
  [FillInner] BOOLEAN
);
CREATE INDEX [T_印刷矩形$No] ON [T_印刷矩形] ([No]);

CREATE TABLE [T_印刷方位] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [Angle] SMALLINT,
  [ShowBorder] BOOLEAN,
  [Show] BOOLEAN
);
CREATE INDEX [T_印刷方位$No] ON [T_印刷方位] ([No]);

CREATE TABLE [T_印刷縮尺] (
  [No] INTEGER,
  [Index] INTEGER,
  [Left] INTEGER,
  [Top] INTEGER,
  [Width] INTEGER,
  [Height] INTEGER,
  [Grid] SMALLINT,
  [Show] BOOLEAN,
  [ShowBorder] BOOLEAN,
  [ScaleFontName] VARCHAR(255) COLLATE NOCASE,
  [ScaleFontBold] BOOLEAN,
  [ScaleFontItalic] BOOLEAN,
  [ScaleFontSize] CURRENCY,
  [ScaleFontStrikethru] BOOLEAN,
  [ScaleFontUnderline] BOOLEAN,
  [GridFontName] VARCHAR(255) COLLATE NOCASE,
  [GridFontBold] BOOLEAN,
  [GridFontItalic] BOOLEAN,
  [GridFontSize] CURRENCY,
  [GridFontStrikethru] BOOLEAN,
  [GridFontUnderline] BOOLEAN
);
CREATE INDEX [T_印刷縮尺$No] ON [T_印刷縮尺] ([No]);
