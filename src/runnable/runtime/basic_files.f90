! basic_files: every byte a translated program writes or reads from a file, as the interpreter
! has it. The streams are numbered as devices: 0 the screen (standard output), 1 the printer
! (the file BASIC_LPT1 names, LPT1.PRN when it is not set, made at the first LPRINT), and 1 + n
! the file opened as #n (n from 1 to 3, as many as the interpreter allows). Streams go through
! the C library, whose calls say when a write fails: a full disk is "Disk full" on a file and
! ends the program on the screen.
!
! Files are as the interpreter writes them: lines end in CR LF, and a file written
! sequentially ends in a Ctrl-Z when it is closed (appending starts again at that Ctrl-Z). A
! file opened for input is read whole at OPEN; a Ctrl-Z ends it. Names are used as the program
! gives them, relative to the current directory. Random files have records of at most 128
! bytes; FIELD ties string variables (by the slot number the translation gives each) to parts
! of a file's record buffer, which GET fills and PUT writes.
module basic_files
  use, intrinsic :: iso_fortran_env, only: error_unit
  use, intrinsic :: iso_c_binding, only: c_ptr, c_null_ptr, c_associated, c_char, c_int, &
    c_long, c_size_t, c_null_char
  use basic_format, only: bf_val, bf_val_is_double, bf_cvi, bf_cvs, bf_cvd
  use basic_errors
  implicit none
  private

  public :: fl_start, fl_finish, fl_put, fl_line_end, fl_column, fl_set_column
  public :: fl_flush_screen, fl_select, fl_width, fl_is_file, fl_output_device
  public :: rt_open, rt_close, rt_close_all, rt_kill, rt_name
  public :: rt_input_num, rt_input_str, rt_line_input_file, rt_input_chars_file
  public :: rt_input_num_text
  public :: rt_eof, rt_lof, rt_loc
  public :: rt_field_start, rt_field, rt_field_value, rt_field_unlink, rt_lset, rt_rset
  public :: rt_get, rt_put, fl_forget_fields
  public :: rt_cvi, rt_cvs, rt_cvd

  integer, parameter, public :: screen_device = 0, printer_device = 1
  integer, parameter :: max_files = 3, max_record_length = 128, max_string = 255
  character, parameter :: ctrl_z = achar(26), cr = achar(13), lf = achar(10), tab = achar(9)

  type :: stream
    type(c_ptr) :: handle = c_null_ptr
    ! 'I' input, 'O' output, 'A' append, 'R' random, ' ' closed; 'S' the screen, 'P' the
    ! printer once opened.
    character :: mode = ' '
    character(:), allocatable :: name
    integer :: column = 0
    ! Input: the whole file and the position of the next byte.
    character(:), allocatable :: content
    integer :: next = 1
    ! Output and append: the bytes in the file.
    integer :: bytes = 0
    ! Random: the record buffer, the last record read or written, and whether the last GET
    ! went past the end of the file.
    integer :: record_length = 128
    character(:), allocatable :: buffer
    integer :: record = 0
    logical :: beyond = .false.
  end type stream
  type(stream), save :: devices(0:max_files + 1)

  ! The line of the statement using a device, for the errors of writing to it.
  integer :: device_line = 0

  ! FIELD slots: the file (0 not tied to one), the place in the record buffer; a slot whose
  ! file was closed keeps its last text.
  integer, allocatable :: slot_file(:), slot_offset(:), slot_width(:)
  type :: kept_text
    character(:), allocatable :: s
  end type kept_text
  type(kept_text), allocatable :: slot_kept(:)
  logical, allocatable :: slot_frozen(:)
  integer :: field_file = 0, field_offset = 0

  interface
    function c_fopen(name, mode) bind(c, name='fopen') result(f)
      import :: c_ptr, c_char
      character(kind=c_char), dimension(*), intent(in) :: name, mode
      type(c_ptr) :: f
    end function c_fopen
    function c_fdopen(fd, mode) bind(c, name='fdopen') result(f)
      import :: c_ptr, c_char, c_int
      integer(c_int), value :: fd
      character(kind=c_char), dimension(*), intent(in) :: mode
      type(c_ptr) :: f
    end function c_fdopen
    integer(c_int) function c_fclose(f) bind(c, name='fclose')
      import :: c_ptr, c_int
      type(c_ptr), value :: f
    end function c_fclose
    integer(c_int) function c_fflush(f) bind(c, name='fflush')
      import :: c_ptr, c_int
      type(c_ptr), value :: f
    end function c_fflush
    integer(c_size_t) function c_fwrite(buffer, size, count, f) bind(c, name='fwrite')
      import :: c_ptr, c_char, c_size_t
      character(kind=c_char), dimension(*), intent(in) :: buffer
      integer(c_size_t), value :: size, count
      type(c_ptr), value :: f
    end function c_fwrite
    integer(c_size_t) function c_fread(buffer, size, count, f) bind(c, name='fread')
      import :: c_ptr, c_char, c_size_t
      character(kind=c_char), dimension(*), intent(out) :: buffer
      integer(c_size_t), value :: size, count
      type(c_ptr), value :: f
    end function c_fread
    integer(c_int) function c_fseek(f, offset, whence) bind(c, name='fseek')
      import :: c_ptr, c_int, c_long
      type(c_ptr), value :: f
      integer(c_long), value :: offset
      integer(c_int), value :: whence
    end function c_fseek
    integer(c_long) function c_ftell(f) bind(c, name='ftell')
      import :: c_ptr, c_long
      type(c_ptr), value :: f
    end function c_ftell
    integer(c_int) function c_remove(name) bind(c, name='remove')
      import :: c_char, c_int
      character(kind=c_char), dimension(*), intent(in) :: name
    end function c_remove
    integer(c_int) function c_rename(old, new) bind(c, name='rename')
      import :: c_char, c_int
      character(kind=c_char), dimension(*), intent(in) :: old, new
    end function c_rename
    subroutine c_exit(status) bind(c, name='exit')
      import :: c_int
      integer(c_int), value :: status
    end subroutine c_exit
  end interface

  integer(c_int), parameter :: seek_set = 0, seek_end = 2

contains

  ! --- the streams
  subroutine fl_start()
    devices(screen_device)%handle = c_fdopen(1_c_int, 'w' // c_null_char)
    devices(screen_device)%mode = 'S'
    allocate(slot_file(0), slot_offset(0), slot_width(0), slot_kept(0), slot_frozen(0))
  end subroutine fl_start

  ! At the end of the program: files closed (sequential ones get their Ctrl-Z), the printer
  ! and the screen written out.
  subroutine fl_finish()
    integer :: f
    do f = 1, max_files
      call close_file(f)
    end do
    if (devices(printer_device)%mode == 'P') then
      if (c_fclose(devices(printer_device)%handle) /= 0) then
        call fl_flush_screen()
        write(error_unit, '(a)') 'Device I/O error: the printer file ' // &
          devices(printer_device)%name // ' could not be written'
      end if
      devices(printer_device)%mode = ' '
    end if
    call fl_flush_screen()
  end subroutine fl_finish

  ! The screen's text written out; a screen that cannot be written ends the program.
  subroutine fl_flush_screen()
    if (.not. c_associated(devices(screen_device)%handle)) return
    if (c_fflush(devices(screen_device)%handle) /= 0) call screen_failed()
  end subroutine fl_flush_screen

  subroutine screen_failed()
    write(error_unit, '(a)') 'Device I/O error: the output could not be written'
    call c_exit(1_c_int)
  end subroutine screen_failed

  ! The device that the next output goes to, and the line of the statement using it.
  subroutine fl_select(device, line)
    integer, intent(in) :: device, line
    device_line = line
    if (device == printer_device .and. devices(printer_device)%mode /= 'P') call open_printer()
  end subroutine fl_select

  subroutine open_printer()
    character(len=4096) :: value
    integer :: length, status
    call get_environment_variable('BASIC_LPT1', value, length, status)
    if (status == 0 .and. length > 0) then
      devices(printer_device)%name = value(1:length)
    else
      devices(printer_device)%name = 'LPT1.PRN'
    end if
    devices(printer_device)%handle = c_fopen(devices(printer_device)%name // c_null_char, &
                                             'wb' // c_null_char)
    if (.not. c_associated(devices(printer_device)%handle)) then
      call be_raise(e_device_io, device_line)
      return
    end if
    devices(printer_device)%mode = 'P'
    devices(printer_device)%column = 0
  end subroutine open_printer

  logical function fl_is_file(device)
    integer, intent(in) :: device
    fl_is_file = device > printer_device
  end function fl_is_file

  ! The width TAB and SPC count in: 80 on the screen and the printer, 255 in a file.
  integer function fl_width(device)
    integer, intent(in) :: device
    fl_width = merge(255, 80, device > printer_device)
  end function fl_width

  integer function fl_column(device)
    integer, intent(in) :: device
    fl_column = devices(device)%column
  end function fl_column

  subroutine fl_set_column(device, column)
    integer, intent(in) :: device, column
    devices(device)%column = column
  end subroutine fl_set_column

  ! Writes text to the device as it is; the column counts from the last CR or LF in it.
  subroutine fl_put(device, text)
    integer, intent(in) :: device
    character(*), intent(in) :: text
    integer :: last, i
    if (be_pending() .or. len(text) == 0) return
    if (device == printer_device .and. devices(printer_device)%mode /= 'P') call open_printer()
    if (.not. c_associated(devices(device)%handle)) return
    if (device > printer_device .and. devices(device)%mode == 'R') return
    if (c_fwrite(text, 1_c_size_t, int(len(text), c_size_t), devices(device)%handle) &
        /= int(len(text), c_size_t)) then
      call write_failed(device)
      return
    end if
    devices(device)%bytes = devices(device)%bytes + len(text)
    last = scan(text, cr // lf, back=.true.)
    if (last > 0) devices(device)%column = 0
    do i = last + 1, len(text)
      if (text(i:i) == tab) then
        ! A tab moves on to the next column that is a multiple of 8.
        devices(device)%column = (devices(device)%column / 8 + 1) * 8
      else
        devices(device)%column = devices(device)%column + 1
      end if
    end do
  end subroutine fl_put

  subroutine write_failed(device)
    integer, intent(in) :: device
    if (device == screen_device) call screen_failed()
    call be_raise(merge(e_device_io, e_disk_full, device == printer_device), device_line)
  end subroutine write_failed

  ! A line end: LF on the screen, CR LF in files and on the printer.
  subroutine fl_line_end(device)
    integer, intent(in) :: device
    if (device == screen_device) then
      call fl_put(device, lf)
    else
      call fl_put(device, cr // lf)
    end if
    devices(device)%column = 0
  end subroutine fl_line_end

  ! --- OPEN, CLOSE, KILL, NAME
  ! OPEN in either form: mode "I", "O", "A" or "R" (only its first letter counts), the file
  ! number, the name and, for a random file, the record length (128 when not given).
  subroutine rt_open(mode, number, name, line, record_length)
    character(*), intent(in) :: mode, name
    integer, intent(in) :: number, line
    integer, intent(in), optional :: record_length
    character :: m
    integer :: d, length, refusal
    if (be_pending()) return
    m = ' '
    if (len(mode) > 0) m = upper(mode(1:1))
    length = 128
    if (present(record_length)) length = record_length
    refusal = open_refusal(m, number, name, length)
    if (refusal /= 0) then
      call be_raise(refusal, line)
      return
    end if
    d = number + 1
    devices(d)%record_length = length
    devices(d)%name = name
    devices(d)%column = 0
    devices(d)%bytes = 0
    devices(d)%next = 1
    devices(d)%record = 0
    devices(d)%beyond = .false.
    select case (m)
    case ('I')
      call open_input(d, line)
    case ('O')
      call open_output(d, '', line)
    case ('A')
      call open_append(d, line)
    case ('R')
      call open_random(d, line)
    end select
  end subroutine rt_open

  ! The error that refuses an OPEN before the file is looked at, 0 for none.
  integer function open_refusal(mode, number, name, record_length) result(code)
    character, intent(in) :: mode
    integer, intent(in) :: number, record_length
    character(*), intent(in) :: name
    code = 0
    if (mode == ' ' .or. index('IOAR', mode) == 0) then
      code = e_bad_file_mode
    else if (number < 1 .or. number > max_files) then
      code = e_bad_file_number
    else if (devices(number + 1)%mode /= ' ') then
      code = e_file_already_open
    else if (len_trim(name) == 0) then
      ! The interpreter says so of an empty name.
      code = e_bad_file_number
    else if (scan(name, '*?') > 0) then
      code = e_bad_file_name
    else if (mode /= 'I' .and. open_elsewhere(name)) then
      code = e_file_already_open
    else if (record_length < 1 .or. record_length > max_record_length) then
      code = e_illegal_function_call
    end if
  end function open_refusal

  ! Whether a file of that name is open under any number.
  logical function open_elsewhere(name) result(open)
    character(*), intent(in) :: name
    integer :: d
    open = .false.
    do d = 2, max_files + 1
      if (devices(d)%mode == ' ') cycle
      if (devices(d)%name == name) open = .true.
    end do
  end function open_elsewhere

  ! The error for a name that cannot be opened: its directory missing, or the file there but
  ! not to be had.
  integer function missing_or_refused(name) result(code)
    character(*), intent(in) :: name
    integer :: slash
    logical :: there
    code = e_path_file_access
    slash = index(name, '/', back=.true.)
    if (slash > 1) then
      inquire(file=name(1:slash - 1), exist=there)
      if (.not. there) code = e_path_not_found
    end if
  end function missing_or_refused

  subroutine open_input(d, line)
    integer, intent(in) :: d, line
    logical :: there
    inquire(file=devices(d)%name, exist=there)
    if (.not. there) then
      ! A missing file, or the directory it names.
      if (missing_or_refused(devices(d)%name) == e_path_not_found) then
        call be_raise(e_path_not_found, line)
      else
        call be_raise(e_file_not_found, line)
      end if
      return
    end if
    if (.not. read_whole(devices(d)%name, devices(d)%content)) then
      call be_raise(e_path_file_access, line)
      return
    end if
    devices(d)%mode = 'I'
  end subroutine open_input

  ! The whole file in `content`; false when it cannot be read.
  logical function read_whole(name, content) result(ok)
    character(*), intent(in) :: name
    character(:), allocatable, intent(out) :: content
    type(c_ptr) :: f
    character(len=65536) :: chunk
    integer(c_size_t) :: got
    content = ''
    ok = .false.
    f = c_fopen(name // c_null_char, 'rb' // c_null_char)
    if (.not. c_associated(f)) return
    do
      got = c_fread(chunk, 1_c_size_t, int(len(chunk), c_size_t), f)
      if (got > 0) content = content // chunk(1:int(got))
      if (got < int(len(chunk), c_size_t)) exit
    end do
    ok = c_fclose(f) == 0
  end function read_whole

  ! A file for writing, starting with `start`.
  subroutine open_output(d, start, line)
    integer, intent(in) :: d, line
    character(*), intent(in) :: start
    devices(d)%handle = c_fopen(devices(d)%name // c_null_char, 'wb' // c_null_char)
    if (.not. c_associated(devices(d)%handle)) then
      call be_raise(missing_or_refused(devices(d)%name), line)
      return
    end if
    devices(d)%mode = 'O'
    device_line = line
    call fl_put(d, start)
    devices(d)%column = 0
  end subroutine open_output

  ! Appending goes on where the file's text ends: at its first Ctrl-Z, which is dropped.
  subroutine open_append(d, line)
    integer, intent(in) :: d, line
    character(:), allocatable :: old
    logical :: there
    integer :: stop_at
    inquire(file=devices(d)%name, exist=there)
    old = ''
    if (there) then
      if (.not. read_whole(devices(d)%name, old)) then
        call be_raise(e_path_file_access, line)
        return
      end if
      stop_at = index(old, ctrl_z)
      if (stop_at > 0) old = old(1:stop_at - 1)
    end if
    call open_output(d, old, line)
    if (devices(d)%mode == 'O') devices(d)%mode = 'A'
  end subroutine open_append

  subroutine open_random(d, line)
    integer, intent(in) :: d, line
    logical :: there
    inquire(file=devices(d)%name, exist=there)
    if (there) then
      devices(d)%handle = c_fopen(devices(d)%name // c_null_char, 'r+b' // c_null_char)
    else
      devices(d)%handle = c_fopen(devices(d)%name // c_null_char, 'w+b' // c_null_char)
    end if
    if (.not. c_associated(devices(d)%handle)) then
      call be_raise(missing_or_refused(devices(d)%name), line)
      return
    end if
    devices(d)%mode = 'R'
    ! FIELD may lay parts out past a short record, up to the longest record; GET and PUT
    ! read and write the record's own length.
    devices(d)%buffer = repeat(achar(0), max_record_length)
  end subroutine open_random

  ! CLOSE #n; a number that is not open is passed over.
  subroutine rt_close(number, line)
    integer, intent(in) :: number, line
    if (be_pending()) return
    if (number < 1 .or. number > max_files) return
    device_line = line
    call close_file(number)
  end subroutine rt_close

  ! CLOSE without numbers.
  subroutine rt_close_all(line)
    integer, intent(in) :: line
    integer :: f
    if (be_pending()) return
    device_line = line
    do f = 1, max_files
      call close_file(f)
    end do
  end subroutine rt_close_all

  subroutine close_file(number)
    integer, intent(in) :: number
    integer :: d, s
    logical :: failed
    d = number + 1
    select case (devices(d)%mode)
    case ('O', 'A')
      call fl_put(d, ctrl_z)
      failed = c_fclose(devices(d)%handle) /= 0
    case ('R')
      failed = c_fclose(devices(d)%handle) /= 0
    case ('I')
      failed = .false.
      deallocate(devices(d)%content)
    case default
      return
    end select
    ! The variables FIELD tied to this file keep their last text.
    do s = 1, size(slot_file)
      if (slot_file(s) /= number) cycle
      slot_kept(s)%s = field_text(s)
      slot_frozen(s) = .true.
      slot_file(s) = 0
    end do
    devices(d)%handle = c_null_ptr
    devices(d)%mode = ' '
    if (failed) call be_raise(e_disk_full, device_line)
  end subroutine close_file

  ! KILL: a file that is open may not be removed.
  subroutine rt_kill(name, line)
    character(*), intent(in) :: name
    integer, intent(in) :: line
    logical :: there
    if (be_pending()) return
    if (scan(name, '*?') > 0) then
      call be_raise(e_bad_file_name, line)
    else if (open_elsewhere(name)) then
      call be_raise(e_file_already_open, line)
    else
      inquire(file=name, exist=there)
      if (.not. there) then
        call be_raise(e_file_not_found, line)
      else if (c_remove(name // c_null_char) /= 0) then
        call be_raise(e_path_file_access, line)
      end if
    end if
  end subroutine rt_kill

  ! NAME old AS new: the new name must not be taken.
  subroutine rt_name(old, new, line)
    character(*), intent(in) :: old, new
    integer, intent(in) :: line
    logical :: there
    if (be_pending()) return
    inquire(file=old, exist=there)
    if (scan(old // new, '*?') > 0) then
      call be_raise(e_bad_file_name, line)
      return
    end if
    if (.not. there) then
      call be_raise(e_file_not_found, line)
      return
    end if
    inquire(file=new, exist=there)
    if (there) then
      call be_raise(e_file_already_exists, line)
    else if (open_elsewhere(old)) then
      call be_raise(e_file_already_open, line)
    else if (c_rename(old // c_null_char, new // c_null_char) /= 0) then
      call be_raise(missing_or_refused(new), line)
    end if
  end subroutine rt_name

  ! --- reading sequential files
  ! The device of file `number`, checked to be open in a mode that `modes` holds; 0 after
  ! raising the error.
  integer function file_device(number, modes, line) result(d)
    integer, intent(in) :: number, line
    character(*), intent(in) :: modes
    d = 0
    if (number < 1 .or. number > max_files) then
      call be_raise(e_bad_file_number, line)
    else if (devices(number + 1)%mode == ' ') then
      call be_raise(e_bad_file_number, line)
    else if (index(modes, devices(number + 1)%mode) == 0) then
      call be_raise(e_bad_file_mode, line)
    else
      d = number + 1
    end if
  end function file_device

  ! The device of file `number` for PRINT # and WRITE #, which must be open for output,
  ! appending or random access; 0 after raising the error.
  integer function fl_output_device(number, line) result(d)
    integer, intent(in) :: number, line
    d = file_device(number, 'OAR', line)
  end function fl_output_device

  ! Whether an input file is at its end: past its last byte or at a Ctrl-Z.
  logical function at_end(d)
    integer, intent(in) :: d
    at_end = devices(d)%next > len(devices(d)%content)
    if (.not. at_end) at_end = devices(d)%content(devices(d)%next:devices(d)%next) == ctrl_z
  end function at_end

  ! The byte at the reading position, or a blank one past the end.
  character function peek(d) result(c)
    integer, intent(in) :: d
    c = achar(0)
    if (.not. at_end(d)) c = devices(d)%content(devices(d)%next:devices(d)%next)
  end function peek

  subroutine skip_blanks(d)
    integer, intent(in) :: d
    do while (.not. at_end(d))
      if (peek(d) /= ' ') exit
      devices(d)%next = devices(d)%next + 1
    end do
  end subroutine skip_blanks

  ! After an item: a comma, or a line end (CR, CR LF or LF), is taken with it.
  subroutine take_separator(d)
    integer, intent(in) :: d
    if (at_end(d)) return
    select case (peek(d))
    case (',', lf)
      devices(d)%next = devices(d)%next + 1
    case (cr)
      devices(d)%next = devices(d)%next + 1
      if (peek(d) == lf .and. .not. at_end(d)) devices(d)%next = devices(d)%next + 1
    end select
  end subroutine take_separator

  ! The text of the next INPUT # item: a string is quoted, or runs to a comma or the line end
  ! without its trailing blanks; a number also ends at a blank.
  function input_item(d, numeric) result(text)
    integer, intent(in) :: d
    logical, intent(in) :: numeric
    character(:), allocatable :: text
    integer :: first, last
    text = ''
    call skip_blanks(d)
    if (.not. numeric .and. peek(d) == '"') then
      devices(d)%next = devices(d)%next + 1
      first = devices(d)%next
      do while (.not. at_end(d))
        if (peek(d) == '"') exit
        devices(d)%next = devices(d)%next + 1
      end do
      text = devices(d)%content(first:devices(d)%next - 1)
      if (.not. at_end(d)) devices(d)%next = devices(d)%next + 1
      call skip_blanks(d)
    else
      first = devices(d)%next
      do while (.not. at_end(d) .and. devices(d)%next - first < max_string)
        if (index(',' // cr // lf, peek(d)) > 0) exit
        if (numeric .and. peek(d) == ' ') exit
        devices(d)%next = devices(d)%next + 1
      end do
      last = devices(d)%next - 1
      text = trim(devices(d)%content(first:last))
      if (numeric) call skip_blanks(d)
    end if
    if (len(text) > max_string) text = text(1:max_string)
    call take_separator(d)
  end function input_item

  ! INPUT # into a numeric variable: the number at the front of the item, as VAL reads it (a
  ! short number is a single). `number` is the file number.
  real(8) function rt_input_num(number, line) result(x)
    integer, intent(in) :: number, line
    character(:), allocatable :: text
    x = 0
    if (.not. rt_input_num_text(number, line, text)) return
    x = bf_val(text)
    if (.not. bf_val_is_double(text)) x = real(real(x, 4), 8)
  end function rt_input_num

  ! The item of INPUT # into a numeric variable, as text (the exact numbers read it
  ! themselves); false when there is none.
  logical function rt_input_num_text(number, line, text) result(found)
    integer, intent(in) :: number, line
    character(:), allocatable, intent(out) :: text
    integer :: d
    text = ''
    found = .false.
    if (be_pending()) return
    d = file_device(number, 'I', line)
    if (d == 0) return
    if (at_end(d)) then
      call be_raise(e_input_past_end, line)
      return
    end if
    text = input_item(d, .true.)
    found = .true.
  end function rt_input_num_text

  function rt_input_str(number, line) result(text)
    integer, intent(in) :: number, line
    character(:), allocatable :: text
    integer :: d
    text = ''
    if (be_pending()) return
    d = file_device(number, 'I', line)
    if (d == 0) return
    if (at_end(d)) then
      call be_raise(e_input_past_end, line)
      return
    end if
    text = input_item(d, .false.)
  end function rt_input_str

  ! LINE INPUT #: up to the line end (CR, CR LF or LF), at most 255 characters.
  function rt_line_input_file(number, line) result(text)
    integer, intent(in) :: number, line
    character(:), allocatable :: text
    integer :: d, first
    text = ''
    if (be_pending()) return
    d = file_device(number, 'I', line)
    if (d == 0) return
    if (at_end(d)) then
      call be_raise(e_input_past_end, line)
      return
    end if
    first = devices(d)%next
    do while (.not. at_end(d) .and. devices(d)%next - first < max_string)
      if (peek(d) == cr .or. peek(d) == lf) exit
      devices(d)%next = devices(d)%next + 1
    end do
    text = devices(d)%content(first:devices(d)%next - 1)
    if (devices(d)%next - first < max_string) call take_separator(d)
  end function rt_line_input_file

  ! INPUT$(n, #f): the next n bytes as they are.
  function rt_input_chars_file(count, number, line) result(text)
    integer, intent(in) :: count, number, line
    character(:), allocatable :: text
    integer :: d, available
    text = ''
    if (be_pending()) return
    if (count < 1 .or. count > max_string) then
      call be_raise(e_illegal_function_call, line)
      return
    end if
    d = file_device(number, 'I', line)
    if (d == 0) return
    available = index(devices(d)%content(devices(d)%next:), ctrl_z) - 1
    if (available < 0) available = len(devices(d)%content) - devices(d)%next + 1
    if (available < count) then
      call be_raise(e_input_past_end, line)
      return
    end if
    text = devices(d)%content(devices(d)%next:devices(d)%next + count - 1)
    devices(d)%next = devices(d)%next + count
  end function rt_input_chars_file

  ! EOF: -1 at the end of an input file or after a GET past the end of a random file.
  integer function rt_eof(number, line) result(r)
    integer, intent(in) :: number, line
    integer :: d
    r = 0
    d = file_device(number, 'IR', line)
    if (d == 0) return
    if (devices(d)%mode == 'I') then
      if (at_end(d)) r = -1
    else if (devices(d)%beyond) then
      r = -1
    end if
  end function rt_eof

  ! LOF: the length of the file in bytes.
  integer function rt_lof(number, line) result(r)
    integer, intent(in) :: number, line
    integer :: d
    r = 0
    d = file_device(number, 'IOAR', line)
    if (d == 0) return
    select case (devices(d)%mode)
    case ('I')
      r = len(devices(d)%content)
    case ('O', 'A')
      r = devices(d)%bytes
    case ('R')
      r = random_size(d)
    end select
  end function rt_lof

  ! LOC: for a random file the last record read or written; for a sequential one the
  ! 128-byte blocks written, or the block being read.
  integer function rt_loc(number, line) result(r)
    integer, intent(in) :: number, line
    integer :: d
    r = 0
    d = file_device(number, 'IOAR', line)
    if (d == 0) return
    select case (devices(d)%mode)
    case ('I')
      r = (devices(d)%next - 1) / 128 + 1
    case ('O', 'A')
      r = devices(d)%bytes / 128
    case ('R')
      r = devices(d)%record
    end select
  end function rt_loc

  integer function random_size(d) result(size)
    integer, intent(in) :: d
    size = 0
    if (c_fseek(devices(d)%handle, 0_c_long, seek_end) /= 0) return
    size = int(c_ftell(devices(d)%handle))
  end function random_size

  ! --- random files
  ! FIELD #f: the parts that follow are laid out from the start of the record buffer.
  subroutine rt_field_start(number, line)
    integer, intent(in) :: number, line
    field_file = 0
    if (be_pending()) return
    if (file_device(number, 'R', line) == 0) return
    field_file = number
    field_offset = 0
  end subroutine rt_field_start

  ! `width` AS the variable of slot `slot`.
  subroutine rt_field(slot, width, line)
    integer, intent(in) :: slot, width, line
    if (be_pending() .or. field_file == 0) return
    if (width < 0 .or. width > max_string) then
      call be_raise(e_illegal_function_call, line)
      return
    end if
    if (field_offset + width > max_record_length) then
      call be_raise(e_field_overflow, line)
      return
    end if
    call grow_slots(slot)
    slot_file(slot) = field_file
    slot_offset(slot) = field_offset
    slot_width(slot) = width
    slot_frozen(slot) = .false.
    field_offset = field_offset + width
  end subroutine rt_field

  subroutine grow_slots(slot)
    integer, intent(in) :: slot
    integer, allocatable :: grown(:)
    type(kept_text), allocatable :: grown_kept(:)
    logical, allocatable :: grown_frozen(:)
    integer :: old
    old = size(slot_file)
    if (slot <= old) return
    allocate(grown(slot))
    grown = 0
    grown(1:old) = slot_file
    call move_alloc(grown, slot_file)
    allocate(grown(slot))
    grown = 0
    grown(1:old) = slot_offset
    call move_alloc(grown, slot_offset)
    allocate(grown(slot))
    grown = 0
    grown(1:old) = slot_width
    call move_alloc(grown, slot_width)
    allocate(grown_kept(slot), grown_frozen(slot))
    grown_frozen = .false.
    grown_kept(1:old) = slot_kept
    grown_frozen(1:old) = slot_frozen
    call move_alloc(grown_kept, slot_kept)
    call move_alloc(grown_frozen, slot_frozen)
  end subroutine grow_slots

  logical function tied(slot)
    integer, intent(in) :: slot
    tied = .false.
    if (slot >= 1 .and. slot <= size(slot_file)) tied = slot_file(slot) /= 0 .or. slot_frozen(slot)
  end function tied

  function field_text(slot) result(text)
    integer, intent(in) :: slot
    character(:), allocatable :: text
    integer :: d
    if (slot_frozen(slot)) then
      text = slot_kept(slot)%s
    else
      d = slot_file(slot) + 1
      text = devices(d)%buffer(slot_offset(slot) + 1:slot_offset(slot) + slot_width(slot))
    end if
  end function field_text

  ! The value of a variable FIELD may have tied: its part of the buffer while it is tied,
  ! else its own value `plain`.
  function rt_field_value(slot, plain) result(text)
    integer, intent(in) :: slot
    character(*), intent(in) :: plain
    character(:), allocatable :: text
    if (tied(slot)) then
      text = field_text(slot)
    else
      text = plain
    end if
  end function rt_field_value

  ! CLEAR and RUN: no variable is tied to a record any more, and the record buffers of the
  ! files left open are empty again (NUL bytes).
  subroutine fl_forget_fields()
    integer :: d
    slot_file = 0
    slot_frozen = .false.
    field_file = 0
    do d = 2, max_files + 1
      if (devices(d)%mode == 'R') devices(d)%buffer = repeat(achar(0), max_record_length)
    end do
  end subroutine fl_forget_fields

  ! An assignment to the variable unties it from the buffer.
  subroutine rt_field_unlink(slot)
    integer, intent(in) :: slot
    if (slot < 1 .or. slot > size(slot_file)) return
    slot_file(slot) = 0
    slot_frozen(slot) = .false.
  end subroutine rt_field_unlink

  ! LSET and RSET: the value left or right in the variable's length, cut or padded with
  ! blanks; into the buffer when the variable is tied to one.
  subroutine rt_lset(slot, plain, value)
    integer, intent(in) :: slot
    character(:), allocatable, intent(inout) :: plain
    character(*), intent(in) :: value
    call set_justified(slot, plain, value, .false.)
  end subroutine rt_lset

  subroutine rt_rset(slot, plain, value)
    integer, intent(in) :: slot
    character(:), allocatable, intent(inout) :: plain
    character(*), intent(in) :: value
    call set_justified(slot, plain, value, .true.)
  end subroutine rt_rset

  subroutine set_justified(slot, plain, value, right)
    integer, intent(in) :: slot
    character(:), allocatable, intent(inout) :: plain
    character(*), intent(in) :: value
    logical, intent(in) :: right
    character(:), allocatable :: text
    integer :: width, d
    if (be_pending()) return
    if (tied(slot)) then
      width = len(field_text(slot))
    else
      width = len(plain)
    end if
    if (len(value) >= width) then
      text = value(1:width)
    else if (right) then
      text = repeat(' ', width - len(value)) // value
    else
      text = value // repeat(' ', width - len(value))
    end if
    if (.not. tied(slot)) then
      plain = text
    else if (slot_frozen(slot)) then
      slot_kept(slot)%s = text
    else
      d = slot_file(slot) + 1
      devices(d)%buffer(slot_offset(slot) + 1:slot_offset(slot) + slot_width(slot)) = text
    end if
  end subroutine set_justified

  ! The record to use: the one given, or the one after the last.
  integer function record_to_use(d, line, record) result(r)
    integer, intent(in) :: d, line
    integer, intent(in), optional :: record
    r = devices(d)%record + 1
    if (present(record)) r = record
    if (r < 1 .or. r > 16777215) then
      call be_raise(e_bad_record_number, line)
      r = 0
    end if
  end function record_to_use

  ! GET #f [, record]: the record into the buffer; past the end of the file the buffer is
  ! filled with zero bytes and EOF turns true.
  subroutine rt_get(number, line, record)
    integer, intent(in) :: number, line
    integer, intent(in), optional :: record
    integer :: d, r
    integer(c_size_t) :: got
    if (be_pending()) return
    d = file_device(number, 'R', line)
    if (d == 0) return
    r = record_to_use(d, line, record)
    if (r == 0) return
    devices(d)%buffer = repeat(achar(0), max_record_length)
    got = 0
    if (c_fseek(devices(d)%handle, int(r - 1, c_long) * devices(d)%record_length, seek_set) &
        == 0) then
      got = c_fread(devices(d)%buffer, 1_c_size_t, int(devices(d)%record_length, c_size_t), &
                    devices(d)%handle)
    end if
    devices(d)%beyond = got < int(devices(d)%record_length, c_size_t)
    devices(d)%record = r
  end subroutine rt_get

  ! PUT #f [, record]: the buffer written as the record; the file grows as needed.
  subroutine rt_put(number, line, record)
    integer, intent(in) :: number, line
    integer, intent(in), optional :: record
    integer :: d, r
    if (be_pending()) return
    d = file_device(number, 'R', line)
    if (d == 0) return
    r = record_to_use(d, line, record)
    if (r == 0) return
    devices(d)%record = r
    if (c_fseek(devices(d)%handle, int(r - 1, c_long) * devices(d)%record_length, seek_set) &
        /= 0) then
      call be_raise(e_disk_full, line)
      return
    end if
    if (c_fwrite(devices(d)%buffer, 1_c_size_t, int(devices(d)%record_length, c_size_t), &
                 devices(d)%handle) /= int(devices(d)%record_length, c_size_t)) then
      call be_raise(e_disk_full, line)
      return
    end if
    if (c_fflush(devices(d)%handle) /= 0) call be_raise(e_disk_full, line)
  end subroutine rt_put

  ! --- numbers from the bytes of a random record: the string must hold at least the
  ! number's bytes
  integer function rt_cvi(s, line) result(i)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    i = 0
    if (too_short(s, 2, line)) return
    i = bf_cvi(s)
  end function rt_cvi

  real(4) function rt_cvs(s, line) result(x)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    x = 0
    if (too_short(s, 4, line)) return
    x = bf_cvs(s)
  end function rt_cvs

  real(8) function rt_cvd(s, line) result(x)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    x = 0
    if (too_short(s, 8, line)) return
    x = bf_cvd(s)
  end function rt_cvd

  logical function too_short(s, bytes, line)
    character(*), intent(in) :: s
    integer, intent(in) :: bytes, line
    too_short = len(s) < bytes
    if (too_short) call be_raise(e_illegal_function_call, line)
  end function too_short

  pure function upper(c) result(u)
    character, intent(in) :: c
    character :: u
    u = c
    if (c >= 'a' .and. c <= 'z') u = achar(iachar(c) - 32)
  end function upper

end module basic_files
