! TRANSBAS-TEST-Q3BA4V.F90: made by transbas --f90 from /tmp/transbas-test-q3BA4v.
! Build it with: gfortran TRANSBAS-TEST-Q3BA4V.F90 -o TRANSBAS-TEST-Q3BA4V

! The number and text rules of the BASIC interpreter, as pure procedures: how PRINT and STR$
! show numbers, how VAL and INPUT read them, PRINT USING, the random number generator, and the
! conversions whose rounding the interpreter fixes. Everything here must give the interpreter's
! own texts and values; the screen, errors and input belong to module basic_runtime.
module basic_format
  implicit none
  private

  integer, parameter :: sp = kind(1.0), dp = kind(1.0d0), i8 = selected_int_kind(18)

  public :: bf_print_sng, bf_print_dbl, bf_print_int
  public :: bf_str_sng, bf_str_dbl, bf_str_int
  public :: bf_val, bf_input_number
  public :: bf_using, bf_using_start, bf_using_num, bf_using_sng, bf_using_str, bf_using_end
  public :: bf_using_has_field
  public :: bf_rnd, bf_randomize, bf_randomize_int
  public :: bf_cint, bf_hex, bf_oct

  ! The place reached in a PRINT USING format: items take the fields in turn, and the format
  ! starts again from its beginning when its fields are used up.
  type bf_using
    character(:), allocatable :: fmt
    integer :: pos = 1
  end type bf_using

  ! The generator: a 24-bit linear congruential sequence; RND returns state / 2**24.
  integer(i8), parameter :: rnd_mult = 214013_i8, rnd_add = 2531011_i8, rnd_mod = 16777216_i8
  integer(i8), save :: rnd_state = 5228370_i8

  ! The kinds of field a PRINT USING format holds.
  integer, parameter :: f_none = 0, f_num = 1, f_first = 2, f_all = 3, f_fixed = 4

contains

  ! ---- numbers as PRINT and STR$ show them ----------------------------------------------

  function bf_print_sng(x) result(s)
    real(sp), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_sng(x)//' '
  end function bf_print_sng

  function bf_print_dbl(x) result(s)
    real(dp), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_dbl(x)//' '
  end function bf_print_dbl

  function bf_print_int(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    s = bf_str_int(i)//' '
  end function bf_print_int

  function bf_str_int(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(12) :: buf
    write (buf, '(I0)') abs(int(i, i8))
    s = sign_place(i < 0)//trim(buf)
  end function bf_str_int

  function bf_str_sng(x) result(s)
    real(sp), intent(in) :: x
    character(:), allocatable :: s
    character(:), allocatable :: digits
    integer :: e
    if (x == 0.0_sp) then
      s = ' 0'
      return
    end if
    call sng_digits(x, digits, e)
    s = sign_place(x < 0.0_sp)//shown_number(digits, e, 7, 'E')
  end function bf_str_sng

  function bf_str_dbl(x) result(s)
    real(dp), intent(in) :: x
    character(:), allocatable :: s
    character(:), allocatable :: digits
    integer :: e
    if (x == 0.0_dp) then
      s = ' 0'
      return
    end if
    call dbl_digits(x, 16, digits, e)
    s = sign_place(x < 0.0_dp)//shown_number(digits, e, 16, 'D')
  end function bf_str_dbl

  pure function sign_place(negative) result(s)
    logical, intent(in) :: negative
    character(1) :: s
    s = merge('-', ' ', negative)
  end function sign_place

  ! The seven digits of a single: the interpreter scales the value into 1000000..9999999 and
  ! rounds the scaled value to single precision before it rounds half up to a whole number,
  ! which is why 1/3 shows as .3333334. Value = 0.DIGITS * 10**e, trailing zeros dropped.
  subroutine sng_digits(x, digits, e)
    real(sp), intent(in) :: x
    character(:), allocatable, intent(out) :: digits
    integer, intent(out) :: e
    real(dp) :: ax
    real(sp) :: scaled
    integer(i8) :: n
    ax = abs(real(x, dp))
    e = floor(log10(ax)) + 1
    scaled = real(ax*10.0_dp**(7 - e), sp)
    if (scaled >= 1.0e7_sp) then
      e = e + 1
      scaled = real(ax*10.0_dp**(7 - e), sp)
    else if (scaled < 1.0e6_sp) then
      e = e - 1
      scaled = real(ax*10.0_dp**(7 - e), sp)
    end if
    n = floor(real(scaled, dp) + 0.5_dp, i8)
    if (n >= 10000000_i8) then
      n = n/10
      e = e + 1
    end if
    digits = stripped_digits(n)
  end subroutine sng_digits

  ! The first `count` significant digits of a double, rounded half away from zero on its
  ! exact binary value. Value = 0.DIGITS * 10**e, trailing zeros dropped.
  subroutine dbl_digits(x, count, digits, e)
    real(dp), intent(in) :: x
    integer, intent(in) :: count
    character(:), allocatable, intent(out) :: digits
    integer, intent(out) :: e
    character(40) :: buf
    character(24) :: form
    integer :: epos
    write (form, '(A,I0,A,I0,A)') '(RC,ES', count + 8, '.', count - 1, 'E3)'
    write (buf, form) abs(x)
    buf = adjustl(buf)
    epos = index(buf, 'E')
    read (buf(epos + 1:), *) e
    e = e + 1
    digits = buf(1:1)//buf(3:epos - 1)
    digits = digits(1:len_trim_char(digits, '0'))
  end subroutine dbl_digits

  pure function len_trim_char(s, c) result(n)
    character(*), intent(in) :: s
    character(1), intent(in) :: c
    integer :: n
    n = len(s)
    do while (n > 1)
      if (s(n:n) /= c) exit
      n = n - 1
    end do
  end function len_trim_char

  function stripped_digits(n) result(s)
    integer(i8), intent(in) :: n
    character(:), allocatable :: s
    character(20) :: buf
    write (buf, '(I0)') n
    s = trim(buf)
    s = s(1:len_trim_char(s, '0'))
  end function stripped_digits

  ! Fixed notation while the digits fit in `precision` places, else d.dddE+nn.
  function shown_number(digits, e, precision, letter) result(s)
    character(*), intent(in) :: digits
    integer, intent(in) :: e, precision
    character(1), intent(in) :: letter
    character(:), allocatable :: s
    integer :: n
    n = len(digits)
    if (e > precision .or. (e <= 0 .and. n - e > precision)) then
      s = digits(1:1)
      if (n > 1) s = s//'.'//digits(2:)
      s = s//letter//exponent_text(e - 1, 2)
    else if (e <= 0) then
      s = '.'//repeat('0', -e)//digits
    else if (n <= e) then
      s = digits//repeat('0', e - n)
    else
      s = digits(1:e)//'.'//digits(e + 1:)
    end if
  end function shown_number

  function exponent_text(x, width) result(s)
    integer, intent(in) :: x, width
    character(:), allocatable :: s
    character(8) :: buf
    write (buf, '(I0)') abs(x)
    s = trim(buf)
    if (len(s) < width) s = repeat('0', width - len(s))//s
    s = merge('-', '+', x < 0)//s
  end function exponent_text

  ! ---- reading numbers --------------------------------------------------------------------

  ! VAL: blanks are skipped anywhere, the longest number at the front is taken, 0 when none.
  function bf_val(s) result(x)
    character(*), intent(in) :: s
    real(dp) :: x
    integer :: used
    logical :: found
    call scan_number(s, x, used, found)
  end function bf_val

  ! A numeric INPUT answer: the number must take the whole field, blanks aside; an empty
  ! field is 0. ok is false where the interpreter says "?Redo from start".
  subroutine bf_input_number(s, x, ok)
    character(*), intent(in) :: s
    real(dp), intent(out) :: x
    logical, intent(out) :: ok
    integer :: used
    logical :: found
    call scan_number(s, x, used, found)
    ok = len_trim(s(used:)) == 0
    if (.not. ok) x = 0.0_dp
  end subroutine bf_input_number

  ! The number at the front of s; `used` is the first position after it (blanks after it
  ! included), `found` says whether any digit was read.
  subroutine scan_number(s, x, used, found)
    character(*), intent(in) :: s
    real(dp), intent(out) :: x
    integer, intent(out) :: used
    logical, intent(out) :: found
    integer :: p
    p = skip_blanks(s, 1)
    x = 0.0_dp
    found = .false.
    if (p + 1 <= len(s)) then
      if (s(p:p) == '&') then
        call scan_radix(s, p + 1, x, used, found)
        return
      end if
    end if
    call scan_decimal(s, p, x, used, found)
  end subroutine scan_number

  pure function skip_blanks(s, from) result(p)
    character(*), intent(in) :: s
    integer, intent(in) :: from
    integer :: p
    p = from
    do while (p <= len(s))
      if (s(p:p) /= ' ') exit
      p = p + 1
    end do
  end function skip_blanks

  ! &H hexadecimal and &O or & octal, read as a 16-bit integer (&HFFFF is -1).
  subroutine scan_radix(s, from, x, used, found)
    character(*), intent(in) :: s
    integer, intent(in) :: from
    real(dp), intent(out) :: x
    integer, intent(out) :: used
    logical, intent(out) :: found
    integer :: p, base, d
    integer(i8) :: n
    p = from
    base = 8
    if (p <= len(s)) then
      if (s(p:p) == 'H' .or. s(p:p) == 'h') then
        base = 16
        p = p + 1
      else if (s(p:p) == 'O' .or. s(p:p) == 'o') then
        p = p + 1
      end if
    end if
    n = 0
    found = .false.
    do while (p <= len(s))
      d = index('0123456789ABCDEF', upper(s(p:p))) - 1
      if (d < 0 .or. d >= base) exit
      n = mod(n*base + d, 65536_i8)
      found = .true.
      p = skip_blanks(s, p + 1)
    end do
    if (n >= 32768_i8) n = n - 65536_i8
    x = real(n, dp)
    used = p
  end subroutine scan_radix

  pure function upper(c) result(u)
    character(1), intent(in) :: c
    character(1) :: u
    u = c
    if (c >= 'a' .and. c <= 'z') u = achar(iachar(c) - 32)
  end function upper

  ! Sign, digits with one point, then E or D with a signed exponent; blanks anywhere between.
  ! A second point is passed over, as the interpreter does. A type suffix ! or # ends it.
  subroutine scan_decimal(s, from, x, used, found)
    character(*), intent(in) :: s
    integer, intent(in) :: from
    real(dp), intent(out) :: x
    integer, intent(out) :: used
    logical, intent(out) :: found
    character(:), allocatable :: mant
    integer :: p, ex, q, ios
    logical :: negative, exp_negative, point
    p = from
    negative = .false.
    if (p <= len(s)) then
      if (s(p:p) == '-' .or. s(p:p) == '+') then
        negative = s(p:p) == '-'
        p = skip_blanks(s, p + 1)
      end if
    end if
    mant = ''
    point = .false.
    found = .false.
    do while (p <= len(s))
      if (s(p:p) >= '0' .and. s(p:p) <= '9') then
        mant = mant//s(p:p)
        found = .true.
      else if (s(p:p) == '.') then
        if (.not. point) mant = mant//'.'
        point = .true.
      else
        exit
      end if
      p = skip_blanks(s, p + 1)
    end do
    ex = 0
    if (p <= len(s)) then
      if (index('EeDd', s(p:p)) > 0) then
        q = skip_blanks(s, p + 1)
        exp_negative = .false.
        if (q <= len(s)) then
          if (s(q:q) == '-' .or. s(q:q) == '+') then
            exp_negative = s(q:q) == '-'
            q = skip_blanks(s, q + 1)
          end if
        end if
        do while (q <= len(s))
          if (s(q:q) < '0' .or. s(q:q) > '9') exit
          if (ex < 1000) ex = ex*10 + (iachar(s(q:q)) - iachar('0'))
          q = skip_blanks(s, q + 1)
        end do
        if (exp_negative) ex = -ex
        p = q
      else if (s(p:p) == '!' .or. s(p:p) == '#') then
        p = skip_blanks(s, p + 1)
      end if
    end if
    used = p
    x = 0.0_dp
    if (found) then
      read (mant, *, iostat=ios) x
      if (ios /= 0) x = 0.0_dp
      if (ex /= 0 .and. x /= 0.0_dp) x = x*10.0_dp**ex
    end if
    if (negative) x = -x
  end subroutine scan_decimal

  ! ---- PRINT USING --------------------------------------------------------------------------

  subroutine bf_using_start(u, fmt)
    type(bf_using), intent(out) :: u
    character(*), intent(in) :: fmt
    u%fmt = fmt
    u%pos = 1
  end subroutine bf_using_start

  ! True when the format holds a field at all; without one the interpreter refuses the
  ! statement ("Illegal function call").
  function bf_using_has_field(fmt) result(has)
    character(*), intent(in) :: fmt
    logical :: has
    integer :: p, kind, length
    has = .false.
    p = 1
    do while (p <= len(fmt))
      call field_at(fmt, p, kind, length)
      if (kind /= f_none) then
        has = .true.
        return
      end if
      p = p + literal_length(fmt, p)
    end do
  end function bf_using_has_field

  ! A double in the next field (a string field takes it as a numeric one would not: the
  ! runtime reports the type mismatch before calling).
  subroutine bf_using_num(u, x, out)
    type(bf_using), intent(inout) :: u
    real(dp), intent(in) :: x
    character(:), allocatable, intent(inout) :: out
    call using_number(u, x, 16, out)
  end subroutine bf_using_num

  ! A single in the next field: rounded from its seven digits.
  subroutine bf_using_sng(u, x, out)
    type(bf_using), intent(inout) :: u
    real(sp), intent(in) :: x
    character(:), allocatable, intent(inout) :: out
    call using_number(u, real(x, dp), 7, out)
  end subroutine bf_using_sng

  subroutine using_number(u, x, precision, out)
    type(bf_using), intent(inout) :: u
    real(dp), intent(in) :: x
    integer, intent(in) :: precision
    character(:), allocatable, intent(inout) :: out
    integer :: kind, length
    call next_field(u, out, kind, length)
    if (kind == f_none) return
    out = out//number_field(u%fmt(u%pos:u%pos + length - 1), x, precision)
    u%pos = u%pos + length
  end subroutine using_number

  subroutine bf_using_str(u, s, out)
    type(bf_using), intent(inout) :: u
    character(*), intent(in) :: s
    character(:), allocatable, intent(inout) :: out
    integer :: kind, length
    call next_field(u, out, kind, length)
    select case (kind)
    case (f_first)
      out = out//fixed_width(s, 1)
    case (f_all)
      out = out//s
    case (f_fixed)
      out = out//fixed_width(s, length)
    case default
      return
    end select
    u%pos = u%pos + length
  end subroutine bf_using_str

  ! The literal text after the last item, up to the next field or the end of the format.
  subroutine bf_using_end(u, out)
    type(bf_using), intent(inout) :: u
    character(:), allocatable, intent(inout) :: out
    integer :: kind, length
    do while (u%pos <= len(u%fmt))
      call field_at(u%fmt, u%pos, kind, length)
      if (kind /= f_none) exit
      call copy_literal(u, out)
    end do
  end subroutine bf_using_end

  pure function fixed_width(s, width) result(t)
    character(*), intent(in) :: s
    integer, intent(in) :: width
    character(width) :: t
    t = s
  end function fixed_width

  ! Copies literal text up to the next field, starting the format again at its end.
  subroutine next_field(u, out, kind, length)
    type(bf_using), intent(inout) :: u
    character(:), allocatable, intent(inout) :: out
    integer, intent(out) :: kind, length
    integer :: wraps
    wraps = 0
    do
      if (u%pos > len(u%fmt)) then
        u%pos = 1
        wraps = wraps + 1
        if (wraps > 1) then
          kind = f_none
          length = 0
          return
        end if
      end if
      call field_at(u%fmt, u%pos, kind, length)
      if (kind /= f_none) return
      call copy_literal(u, out)
    end do
  end subroutine next_field

  subroutine copy_literal(u, out)
    type(bf_using), intent(inout) :: u
    character(:), allocatable, intent(inout) :: out
    integer :: n
    n = literal_length(u%fmt, u%pos)
    if (n == 2) then
      out = out//u%fmt(u%pos + 1:u%pos + 1)
    else
      out = out//u%fmt(u%pos:u%pos)
    end if
    u%pos = u%pos + n
  end subroutine copy_literal

  ! One literal character, or two for "_" and the character it makes literal.
  pure function literal_length(fmt, p) result(n)
    character(*), intent(in) :: fmt
    integer, intent(in) :: p
    integer :: n
    n = 1
    if (fmt(p:p) == '_' .and. p < len(fmt)) n = 2
  end function literal_length

  ! The field starting at p, if one does: its kind and its length in the format.
  subroutine field_at(fmt, p, kind, length)
    character(*), intent(in) :: fmt
    integer, intent(in) :: p
    integer, intent(out) :: kind, length
    integer :: q
    kind = f_none
    length = 0
    select case (fmt(p:p))
    case ('!')
      kind = f_first
      length = 1
    case ('&')
      kind = f_all
      length = 1
    case ('\')
      q = p + 1
      do while (q <= len(fmt))
        if (fmt(q:q) /= ' ') exit
        q = q + 1
      end do
      if (q <= len(fmt)) then
        if (fmt(q:q) == '\') then
          kind = f_fixed
          length = q - p + 1
        end if
      end if
    case default
      length = numeric_field_length(fmt, p)
      if (length > 0) kind = f_num
    end select
  end subroutine field_at

  pure logical function starts(fmt, p, text)
    character(*), intent(in) :: fmt, text
    integer, intent(in) :: p
    starts = .false.
    if (p + len(text) - 1 <= len(fmt)) starts = fmt(p:p + len(text) - 1) == text
  end function starts

  ! A numeric field: [+] [**$ | ** | $$] #... with commas, [. #...], [^^^^], [+ | -].
  pure function numeric_field_length(fmt, p) result(length)
    character(*), intent(in) :: fmt
    integer, intent(in) :: p
    integer :: length, q, body
    q = p
    if (fmt(q:q) == '+') q = q + 1
    if (starts(fmt, q, '**$')) then
      q = q + 3
    else if (starts(fmt, q, '**') .or. starts(fmt, q, '$$')) then
      q = q + 2
    end if
    body = q
    do while (q <= len(fmt))
      if (fmt(q:q) /= '#' .and. .not. (fmt(q:q) == ',' .and. q > body)) exit
      q = q + 1
    end do
    if (starts(fmt, q, '.#') .or. (starts(fmt, q, '.') .and. (q > body .or. body > p + 1))) then
      q = q + 1
      do while (q <= len(fmt))
        if (fmt(q:q) /= '#') exit
        q = q + 1
      end do
    end if
    if (q == body .and. body == p + merge(1, 0, fmt(p:p) == '+')) then
      length = 0
      return
    end if
    if (starts(fmt, q, '^^^^')) q = q + 4
    if (p == q - 1 .and. fmt(p:p) == '+') then
      length = 0
      return
    end if
    if (fmt(p:p) /= '+' .and. q <= len(fmt)) then
      if (fmt(q:q) == '+' .or. fmt(q:q) == '-') q = q + 1
    end if
    length = q - p
  end function numeric_field_length

  ! The text of one numeric field; a number too wide for it gets a leading "%".
  function number_field(field, x, precision) result(s)
    character(*), intent(in) :: field
    real(dp), intent(in) :: x
    integer, intent(in) :: precision
    character(:), allocatable :: s
    integer :: before, after, q, nfield
    logical :: lead_sign, trail_sign, trail_minus, stars, dollar, commas, expo
    character(:), allocatable :: body, sign_text
    logical :: negative
    nfield = len(field)
    lead_sign = field(1:1) == '+'
    trail_sign = field(nfield:nfield) == '+' .and. .not. lead_sign
    trail_minus = field(nfield:nfield) == '-'
    stars = index(field, '**') > 0
    dollar = index(field, '$') > 0
    commas = index(field, ',') > 0
    expo = index(field, '^^^^') > 0
    q = index(field, '.')
    before = count_chars(field, '#') + count_chars(field, ',') + count_chars(field, '*') + &
             count_chars(field, '$') + merge(1, 0, lead_sign)
    after = 0
    if (q > 0) then
      after = count_chars(field(q:), '#')
      before = before - after
    end if
    negative = x < 0.0_dp
    if (expo) then
      s = exponent_field(x, before - merge(1, 0, lead_sign), after, lead_sign, &
                         trail_sign .or. trail_minus, q > 0, precision)
    else
      body = fixed_digits(abs(x), after, precision, commas)
      sign_text = ''
      if (negative .and. .not. (trail_sign .or. trail_minus)) sign_text = '-'
      if (lead_sign .and. .not. negative) sign_text = '+'
      if (dollar) then
        body = sign_text//'$'//body
      else
        body = sign_text//body
      end if
      s = padded(body, before, after, q > 0, stars)
    end if
    if (trail_sign) s = s//merge('-', '+', negative)
    if (trail_minus) s = s//merge('-', ' ', negative)
  end function number_field

  pure integer function count_chars(s, c)
    character(*), intent(in) :: s
    character(1), intent(in) :: c
    integer :: i
    count_chars = 0
    do i = 1, len(s)
      if (s(i:i) == c) count_chars = count_chars + 1
    end do
  end function count_chars

  ! Integer part (with commas when asked), then the point and `after` decimals. The leading
  ! zero of a number below 1 is dropped later when the field has no room for it.
  function fixed_digits(ax, after, precision, commas) result(s)
    real(dp), intent(in) :: ax
    integer, intent(in) :: after, precision
    logical, intent(in) :: commas
    character(:), allocatable :: s, whole, frac
    character(:), allocatable :: digits
    integer :: e
    call rounded_at(ax, after, precision, digits, e)
    if (e <= 0) then
      whole = '0'
      frac = repeat('0', -e)//digits
    else
      whole = digits(1:min(e, len(digits)))//repeat('0', max(0, e - len(digits)))
      frac = ''
      if (len(digits) > e) frac = digits(e + 1:)
    end if
    if (len(frac) < after) frac = frac//repeat('0', after - len(frac))
    frac = frac(1:after)
    if (commas) whole = with_commas(whole)
    s = whole//'.'//frac
  end function fixed_digits

  ! The digits of ax rounded half up at `after` decimals, from its shown digits.
  subroutine rounded_at(ax, after, precision, digits, e)
    real(dp), intent(in) :: ax
    integer, intent(in) :: after, precision
    character(:), allocatable, intent(out) :: digits
    integer, intent(out) :: e
    integer :: keep, i
    character(:), allocatable :: d
    if (ax == 0.0_dp) then
      digits = '0'
      e = 1
      return
    end if
    if (precision == 7) then
      call sng_digits(real(ax, sp), d, e)
    else
      call dbl_digits(ax, precision, d, e)
    end if
    keep = e + after
    if (keep >= len(d)) then
      digits = d
      return
    end if
    ! The interpreter gives 0 when the first digit falls just after the last place kept,
    ! so .6 shows as 0 in "##" and .006 as 0.00 in "##.##".
    if (keep <= 0) then
      digits = '0'
      e = 1
      return
    end if
    digits = '0'//d(1:keep)
    if (d(keep + 1:keep + 1) >= '5') then
      i = len(digits)
      do
        if (digits(i:i) /= '9') exit
        digits(i:i) = '0'
        i = i - 1
      end do
      digits(i:i) = achar(iachar(digits(i:i)) + 1)
    end if
    e = e + 1
    if (digits(1:1) == '0') then
      digits = digits(2:)
      e = e - 1
    end if
    if (len(digits) == 0) then
      digits = '0'
      e = 1
    end if
  end subroutine rounded_at

  function with_commas(whole) result(s)
    character(*), intent(in) :: whole
    character(:), allocatable :: s
    integer :: i, n
    s = ''
    n = len(whole)
    do i = 1, n
      s = s//whole(i:i)
      if (i < n .and. mod(n - i, 3) == 0) s = s//','
    end do
  end function with_commas

  ! Pads the part before the point to its width with blanks or asterisks. The 0 before the
  ! point of a number below 1 gives way when the field has no room for it, unless the number
  ! rounded to zero.
  function padded(body, before, after, has_point, stars) result(s)
    character(*), intent(in) :: body
    integer, intent(in) :: before, after
    logical, intent(in) :: has_point, stars
    character(:), allocatable :: s, lead, tail
    integer :: dot, n
    dot = index(body, '.')
    lead = body(1:dot - 1)
    tail = ''
    if (has_point) tail = body(dot:dot + after)
    n = len(lead)
    if (n > before .and. lead(n:n) == '0' .and. verify(body(dot + 1:), '0') /= 0) then
      if (n == 1) then
        lead = ''
      else if (index('0123456789,', lead(n - 1:n - 1)) == 0) then
        lead = lead(1:n - 1)
      end if
    end if
    if (len(lead) > before) then
      s = '%'//lead//tail
    else
      s = repeat(merge('*', ' ', stars), before - len(lead))//lead//tail
    end if
  end function padded

  ! d.ddE+nn in a field. Without a sign in the field, its first place holds the sign; a
  ! field with no place before the point shows a negative number as "%-". A carry out of the
  ! digits (99999 in "###^^^^") leaves the exponent as it was, as the interpreter does.
  function exponent_field(x, places, after, lead_sign, trail_sign, has_point, precision) &
    result(s)
    real(dp), intent(in) :: x
    integer, intent(in) :: places, after, precision
    logical, intent(in) :: lead_sign, trail_sign, has_point
    character(:), allocatable :: s
    character(:), allocatable :: digits
    integer :: lead, e, total, i
    lead = places
    if (lead_sign) then
      s = merge('-', '+', x < 0.0_dp)
    else if (trail_sign) then
      s = ''
    else if (places == 0) then
      s = merge('%-', '  ', x < 0.0_dp)
      s = trim(s)
    else
      lead = places - 1
      s = merge('-', ' ', x < 0.0_dp)
    end if
    total = max(lead + after, 1)
    if (x == 0.0_dp) then
      digits = '0'
      e = lead
    else if (precision == 7) then
      call sng_digits(real(abs(x), sp), digits, e)
    else
      call dbl_digits(abs(x), precision, digits, e)
    end if
    digits = digits//repeat('0', max(0, total + 1 - len(digits)))
    if (digits(total + 1:total + 1) >= '5') then
      digits = '0'//digits(1:total)
      i = total + 1
      do
        if (digits(i:i) /= '9') exit
        digits(i:i) = '0'
        i = i - 1
      end do
      digits(i:i) = achar(iachar(digits(i:i)) + 1)
      if (digits(1:1) == '0') digits = digits(2:)
    end if
    s = s//digits(1:lead)
    if (has_point) s = s//'.'//digits(lead + 1:lead + after)
    s = s//'E'//exponent_text(e - lead, 2)
  end function exponent_field

  ! ---- RND and RANDOMIZE ------------------------------------------------------------------

  ! x > 0: the next number; x = 0: the last one again; x < 0: the sequence started anew from
  ! the bits of x (its sign and 23 mantissa bits), then its first number.
  function bf_rnd(x) result(r)
    real(sp), intent(in) :: x
    real(sp) :: r
    integer :: bits
    if (x < 0.0_sp) then
      bits = transfer(x, bits)
      rnd_state = int(iand(bits, int(z'7FFFFF')), i8)
      rnd_state = rnd_state + 8388608_i8
      rnd_state = mod(rnd_state, rnd_mod)
    end if
    if (x /= 0.0_sp) rnd_state = mod(rnd_state*rnd_mult + rnd_add, rnd_mod)
    r = real(real(rnd_state, dp)/real(rnd_mod, dp), sp)
  end function bf_rnd

  ! RANDOMIZE n for a single or double n: n is taken as a single, and the two 16-bit halves
  ! of that single in the interpreter's own layout (exponent byte, sign and 7 high mantissa
  ! bits; then the 16 low mantissa bits) are combined by exclusive or into the seed.
  subroutine bf_randomize(seed)
    real(dp), intent(in) :: seed
    call reseed(mbf_seed_word(real(seed, sp)))
  end subroutine bf_randomize

  ! RANDOMIZE n for an INTEGER% n: its 16 bits are the seed.
  subroutine bf_randomize_int(seed)
    integer, intent(in) :: seed
    call reseed(iand(int(seed, i8), 65535_i8))
  end subroutine bf_randomize_int

  ! The seed becomes the upper 16 bits of the state, its lowest byte stays, and the
  ! generator takes one step.
  subroutine reseed(word)
    integer(i8), intent(in) :: word
    rnd_state = ior(ishft(word, 8), iand(rnd_state, 255_i8))
    rnd_state = mod(rnd_state*rnd_mult + rnd_add, rnd_mod)
  end subroutine reseed

  function mbf_seed_word(x) result(word)
    real(sp), intent(in) :: x
    integer(i8) :: word, bits, exponent, high
    bits = iand(int(transfer(x, 0), i8), 4294967295_i8)
    exponent = iand(ishft(bits, -23), 255_i8)
    if (exponent /= 0) exponent = exponent + 2
    high = ior(ishft(iand(ishft(bits, -31), 1_i8), 7), iand(ishft(bits, -16), 127_i8))
    word = ieor(ior(ishft(exponent, 8), high), iand(bits, 65535_i8))
  end function mbf_seed_word

  ! ---- conversions --------------------------------------------------------------------------

  ! CINT rounds halves away from zero; the range check is the caller's.
  function bf_cint(x) result(i)
    real(dp), intent(in) :: x
    integer :: i
    i = int(sign(real(floor(abs(x) + 0.5_dp), dp), x))
  end function bf_cint

  ! HEX$ and OCT$ of a 16-bit value: negative numbers as their two's complement.
  function bf_hex(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(8) :: buf
    write (buf, '(Z0)') mod(int(i, i8) + 65536_i8, 65536_i8)
    s = trim(buf)
  end function bf_hex

  function bf_oct(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(8) :: buf
    write (buf, '(O0)') mod(int(i, i8) + 65536_i8, 65536_i8)
    s = trim(buf)
  end function bf_oct

end module basic_format
! basic_runtime: what a translated BASIC program needs at run time, in the interpreter's ways.
! The screen is 80 columns wide and the module keeps its column: an item that does not fit
! on the rest of a line starts a new one, and a full line breaks at once. PRINT's commas go to
! 14-column zones. INPUT reads a whole line, checks it against the variables and asks again
! with "?Redo from start"; when standard input is not a terminal the line read is echoed after
! the prompt, so that a transcript reads as the screen would. At the end of the input the
! program ends quietly. GOSUB and FOR share one control stack, as in the interpreter, so that
! RETURN drops the loops opened in its subroutine and NEXT finds its loop at run time.
module basic_runtime
  use, intrinsic :: iso_fortran_env, only: output_unit, error_unit, input_unit
  use, intrinsic :: iso_c_binding, only: c_int
  use basic_format
  implicit none
  private

  public :: bf_rnd, bf_randomize, bf_randomize_int, bf_hex, bf_oct
  public :: rt_string_t, rt_let
  public :: rt_start, rt_end, rt_stop, rt_error, rt_message, rt_cls, rt_unsupported
  public :: rt_unsupported_n, rt_unsupported_s
  public :: rt_device, rt_put_num, rt_put_str, rt_put_zone, rt_put_tab, rt_put_spc
  public :: rt_put_newline, rt_pos
  public :: rt_using_begin, rt_using_num, rt_using_str, rt_using_end
  public :: rt_input, rt_line_input, rt_field_num, rt_field_str, rt_randomize_ask
  public :: rt_gosub, rt_return, rt_return_to, rt_on
  public :: rt_for, rt_next, rt_for_step, rt_for_again
  public :: rt_data, rt_restore, rt_read_num, rt_read_str
  public :: rt_ix, rt_cint, rt_int, rt_fix, rt_sgn, rt_div, rt_idiv, rt_mod, rt_pow
  public :: rt_sqr, rt_log
  public :: rt_scmp, rt_asc, rt_chr, rt_str, rt_val, rt_left, rt_right, rt_mid, rt_instr
  public :: rt_space, rt_string, rt_mid_set, rt_swap
  public :: rt_timer, rt_time, rt_date, rt_inkey

  ! An element of a string array.
  type :: rt_string_t
    character(:), allocatable :: s
  end type rt_string_t

  integer, parameter :: screen_width = 80
  integer, parameter :: zone_width = 14
  real(4), parameter :: largest_single = 1.701412e38
  real(8), parameter :: largest_double = 1.701411834604692d38

  interface
    function c_isatty(fd) bind(c, name='isatty') result(r)
      import :: c_int
      integer(c_int), value :: fd
      integer(c_int) :: r
    end function c_isatty
    subroutine c_exit(status) bind(c, name='exit')
      import :: c_int
      integer(c_int), value :: status
    end subroutine c_exit
  end interface

  interface rt_put_num
    module procedure put_int, put_sng, put_dbl
  end interface
  interface rt_using_num
    module procedure using_sng, using_dbl
  end interface
  interface rt_ix
    module procedure ix_int, ix_sng, ix_dbl
  end interface
  interface rt_cint
    module procedure cint_int, cint_sng, cint_dbl
  end interface
  interface rt_int
    module procedure int_int, int_sng, int_dbl
  end interface
  interface rt_fix
    module procedure fix_int, fix_sng, fix_dbl
  end interface
  interface rt_sgn
    module procedure sgn_int, sgn_sng, sgn_dbl
  end interface
  interface rt_div
    module procedure div_sng, div_dbl
  end interface
  interface rt_pow
    module procedure pow_sng_int, pow_sng, pow_dbl_int, pow_dbl
  end interface
  interface rt_str
    module procedure str_int, str_sng, str_dbl
  end interface
  interface rt_string
    module procedure string_code, string_text
  end interface
  interface rt_swap
    module procedure swap_int, swap_sng, swap_dbl, swap_str
  end interface

  ! The screen (device 0) and the printer (device 1, standard error) with their columns.
  integer :: device = 0
  integer :: column(0:1) = 0
  ! The last line was filled to its 80th column: the cursor stands on the next line, but no
  ! line end has been written yet.
  logical :: wrapped(0:1) = .false.
  logical :: echo_input = .false.

  ! The fields of the last INPUT line.
  type(rt_string_t), allocatable :: fields(:)
  integer :: field_count = 0

  ! The control stack: kind 1 a GOSUB (a: its return point), kind 2 a FOR (a: the FOR, b: the
  ! variable).
  integer, allocatable :: stack_kind(:), stack_a(:), stack_b(:)
  integer :: stack_top = 0
  real(8), allocatable :: for_limit(:), for_step_value(:)

  ! DATA items in program order, with their line numbers.
  type(rt_string_t), allocatable :: data_items(:)
  integer, allocatable :: data_lines(:)
  integer :: data_count = 0, data_next = 1

  integer :: option_base = 0
  type(bf_using) :: using_state
  character(:), allocatable :: using_text
  integer, allocatable :: unsupported_seen(:)
  integer :: unsupported_count = 0

contains

  subroutine rt_let(element, value)
    type(rt_string_t), intent(inout) :: element
    character(*), intent(in) :: value
    element%s = value
  end subroutine rt_let

  ! --- start and end
  subroutine rt_start(base, for_count)
    integer, intent(in) :: base, for_count
    option_base = base
    allocate(stack_kind(64), stack_a(64), stack_b(64))
    allocate(for_limit(max(1, for_count)), for_step_value(max(1, for_count)))
    allocate(data_items(16), data_lines(16), fields(0), unsupported_seen(16))
    echo_input = c_isatty(0_c_int) == 0
  end subroutine rt_start

  subroutine finish(status)
    integer, intent(in) :: status
    flush(output_unit)
    flush(error_unit)
    call c_exit(int(status, c_int))
  end subroutine finish

  subroutine rt_end()
    call finish(0)
  end subroutine rt_end

  subroutine rt_stop(line)
    integer, intent(in) :: line
    call message_line('Break in ' // int_text(line))
    call finish(0)
  end subroutine rt_stop

  ! An error that ends the program, as the interpreter reports it: "Out of DATA in 120".
  subroutine rt_error(text, line)
    character(*), intent(in) :: text
    integer, intent(in) :: line
    if (line > 0) then
      call message_line(text // ' in ' // int_text(line))
    else
      call message_line(text)
    end if
    call finish(1)
  end subroutine rt_error

  ! A line of the interpreter's own on the screen; the program goes on.
  subroutine rt_message(text)
    character(*), intent(in) :: text
    call message_line(text)
  end subroutine rt_message

  subroutine message_line(text)
    character(*), intent(in) :: text
    device = 0
    if (column(0) > 0) call rt_put_newline()
    call write_raw(text)
    call rt_put_newline()
  end subroutine message_line

  ! A warning that does not stop the program, written where the program stands.
  subroutine warning_line(text)
    character(*), intent(in) :: text
    integer :: saved
    saved = device
    device = 0
    call write_raw(text)
    call rt_put_newline()
    device = saved
  end subroutine warning_line

  subroutine rt_cls()
    ! Clearing the screen leaves nothing in a transcript.
  end subroutine rt_cls

  ! A statement without a counterpart: said once per line on standard error, then skipped.
  subroutine rt_unsupported(keyword, line)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    integer, allocatable :: grown(:)
    if (any(unsupported_seen(1:unsupported_count) == line)) return
    if (unsupported_count == size(unsupported_seen)) then
      allocate(grown(2 * size(unsupported_seen)))
      grown(1:unsupported_count) = unsupported_seen(1:unsupported_count)
      call move_alloc(grown, unsupported_seen)
    end if
    unsupported_count = unsupported_count + 1
    unsupported_seen(unsupported_count) = line
    flush(output_unit)
    write(error_unit, '(a)') keyword // ' is not supported in ' // int_text(line)
    flush(error_unit)
  end subroutine rt_unsupported

  real(4) function rt_unsupported_n(keyword, line) result(r)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    call rt_unsupported(keyword, line)
    r = 0.0
  end function rt_unsupported_n

  function rt_unsupported_s(keyword, line) result(r)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    character(:), allocatable :: r
    call rt_unsupported(keyword, line)
    r = ''
  end function rt_unsupported_s

  function int_text(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(len=12) :: buffer
    write(buffer, '(i0)') i
    s = trim(buffer)
  end function int_text

  ! --- output
  subroutine rt_device(which)
    integer, intent(in) :: which
    device = which
  end subroutine rt_device

  subroutine write_raw(text)
    character(*), intent(in) :: text
    if (device == 0) then
      write(output_unit, '(a)', advance='no') text
    else
      write(error_unit, '(a)', advance='no') text
    end if
    column(device) = column(device) + len(text)
  end subroutine write_raw

  subroutine rt_put_newline()
    if (wrapped(device)) call line_end()
    call line_end()
  end subroutine rt_put_newline

  subroutine line_end()
    if (device == 0) then
      write(output_unit, '(a)') ''
    else
      write(error_unit, '(a)') ''
    end if
    column(device) = 0
    wrapped(device) = .false.
  end subroutine line_end

  ! The pending line end of a full line, written before anything but a single character.
  subroutine settle()
    if (wrapped(device)) call line_end()
  end subroutine settle

  ! An item as PRINT puts it: on a new line when it does not fit on this one; a text longer
  ! than a line is written whole, its column counted on modulo the width.
  subroutine put_text(text)
    character(*), intent(in) :: text
    integer :: at, control
    if (wrapped(device) .and. len(text) == 1) then
      wrapped(device) = .false.
    else
      call settle()
      if (column(device) > 0 .and. column(device) + len(text) > screen_width) call line_end()
    end if
    at = 1
    do while (at <= len(text))
      control = scan(text(at:), achar(10) // achar(13))
      if (control == 1) then
        ! CR and LF both end the line on the screen.
        call line_end()
        at = at + 1
        cycle
      end if
      if (control == 0) control = len(text) - at + 2
      call write_raw(text(at:at + control - 2))
      at = at + control - 1
      if (column(device) >= screen_width) then
        column(device) = modulo(column(device), screen_width)
        wrapped(device) = column(device) == 0
      end if
    end do
  end subroutine put_text

  subroutine rt_put_str(text)
    character(*), intent(in) :: text
    call put_text(text)
  end subroutine rt_put_str

  subroutine put_int(i)
    integer, intent(in) :: i
    call put_text(bf_print_int(i))
  end subroutine put_int

  subroutine put_sng(x)
    real(4), intent(in) :: x
    call put_text(bf_print_sng(x))
  end subroutine put_sng

  subroutine put_dbl(x)
    real(8), intent(in) :: x
    call put_text(bf_print_dbl(x))
  end subroutine put_dbl

  subroutine rt_put_zone()
    integer :: next_zone
    call settle()
    next_zone = (column(device) / zone_width + 1) * zone_width
    if (next_zone > screen_width - zone_width) then
      call line_end()
    else
      call write_raw(repeat(' ', next_zone - column(device)))
    end if
  end subroutine rt_put_zone

  subroutine rt_put_tab(n)
    integer, intent(in) :: n
    integer :: target
    call settle()
    target = modulo(max(n, 1) - 1, screen_width)
    if (column(device) > target) call line_end()
    if (target > column(device)) call write_raw(repeat(' ', target - column(device)))
  end subroutine rt_put_tab

  subroutine rt_put_spc(n)
    integer, intent(in) :: n
    integer :: count
    call settle()
    count = modulo(max(n, 0), screen_width)
    if (column(device) + count > screen_width) then
      count = column(device) + count - screen_width
      call line_end()
    end if
    if (count > 0) call write_raw(repeat(' ', count))
    if (column(device) >= screen_width) then
      column(device) = 0
      wrapped(device) = .true.
    end if
  end subroutine rt_put_spc

  integer function rt_pos()
    if (wrapped(0)) then
      rt_pos = 1
    else
      rt_pos = column(0) + 1
    end if
  end function rt_pos

  ! --- PRINT USING: the format walked item by item, the text put at the end
  subroutine rt_using_begin(format, line)
    character(*), intent(in) :: format
    integer, intent(in) :: line
    if (.not. bf_using_has_field(format)) call rt_error('Illegal function call', line)
    call bf_using_start(using_state, format)
    using_text = ''
  end subroutine rt_using_begin

  subroutine using_sng(x)
    real(4), intent(in) :: x
    call bf_using_sng(using_state, x, using_text)
  end subroutine using_sng

  subroutine using_dbl(x)
    real(8), intent(in) :: x
    call bf_using_num(using_state, x, using_text)
  end subroutine using_dbl

  subroutine rt_using_str(s)
    character(*), intent(in) :: s
    call bf_using_str(using_state, s, using_text)
  end subroutine rt_using_str

  subroutine rt_using_end(newline)
    logical, intent(in) :: newline
    call bf_using_end(using_state, using_text)
    call put_text(using_text)
    if (newline) call rt_put_newline()
  end subroutine rt_using_end

  ! --- input
  ! Reads one line of standard input; at its end the program ends quietly.
  function read_line() result(line)
    character(:), allocatable :: line
    character(len=256) :: buffer
    integer :: count, status
    logical :: got_any
    flush(output_unit)
    line = ''
    got_any = .false.
    do
      read(input_unit, '(a)', advance='no', size=count, iostat=status) buffer
      if (status > 0) call finish(0)
      line = line // buffer(1:count)
      if (count > 0) got_any = .true.
      if (is_iostat_eor(status)) exit
      if (is_iostat_end(status)) then
        if (.not. got_any) call finish(0)
        exit
      end if
    end do
    if (len(line) > 0) then
      if (line(len(line):len(line)) == achar(13)) line = line(1:len(line) - 1)
    end if
    if (echo_input) call write_raw(line)
    call rt_put_newline()
  end function read_line

  ! INPUT: the prompt, then a line with one field for each variable ('n' a number, 's' a
  ! string), asked again until it fits.
  subroutine rt_input(prompt, question_mark, kinds)
    character(*), intent(in) :: prompt, kinds
    logical, intent(in) :: question_mark
    character(:), allocatable :: line
    device = 0
    do
      call write_raw(prompt)
      if (question_mark) call write_raw('? ')
      line = read_line()
      if (fields_fit(line, kinds)) return
      call write_raw('?Redo from start')
      call rt_put_newline()
    end do
  end subroutine rt_input

  subroutine rt_line_input(prompt)
    character(*), intent(in) :: prompt
    character(:), allocatable :: line
    device = 0
    call write_raw(prompt)
    line = read_line()
    if (allocated(fields)) deallocate(fields)
    allocate(fields(1))
    fields(1)%s = trim(line)
    field_count = 1
  end subroutine rt_line_input

  subroutine rt_randomize_ask()
    character(:), allocatable :: line
    real(8) :: seed
    logical :: ok
    do
      call write_raw('Random number seed (-32768 to 32767)? ')
      line = read_line()
      call bf_input_number(line, seed, ok)
      if (ok) exit
      call write_raw('?Redo from start')
      call rt_put_newline()
    end do
    call bf_randomize(seed)
  end subroutine rt_randomize_ask

  ! Cuts an INPUT line at its commas (a quoted field may hold commas) and checks the fields.
  logical function fields_fit(line, kinds) result(ok)
    character(*), intent(in) :: line, kinds
    integer :: at, finish_at, i
    real(8) :: x
    character(:), allocatable :: field
    logical :: quoted
    if (allocated(fields)) deallocate(fields)
    allocate(fields(len(kinds)))
    field_count = 0
    ok = .false.
    at = 1
    do
      do while (at <= len(line))
        if (line(at:at) /= ' ') exit
        at = at + 1
      end do
      quoted = .false.
      if (at <= len(line)) quoted = line(at:at) == '"'
      if (quoted) then
        finish_at = index(line(at + 1:), '"')
        if (finish_at == 0) then
          field = line(at + 1:)
          at = len(line) + 1
        else
          field = line(at + 1:at + finish_at - 1)
          at = at + finish_at + 1
          do while (at <= len(line))
            if (line(at:at) /= ' ') exit
            at = at + 1
          end do
          if (at <= len(line)) then
            if (line(at:at) /= ',') return
          end if
        end if
      else
        finish_at = index(line(at:), ',')
        if (finish_at == 0) then
          field = trim(line(min(at, len(line) + 1):))
          at = len(line) + 1
        else
          field = trim(line(at:at + finish_at - 2))
          at = at + finish_at - 1
        end if
      end if
      field_count = field_count + 1
      if (field_count > len(kinds)) return
      fields(field_count)%s = field
      if (at > len(line)) exit
      at = at + 1
    end do
    if (field_count /= len(kinds)) then
      ! A single empty answer leaves every variable as zero or empty.
      if (.not. (field_count == 1 .and. len(line) == 0)) return
      do i = 2, len(kinds)
        fields(i)%s = ''
      end do
      field_count = len(kinds)
    end if
    do i = 1, len(kinds)
      if (kinds(i:i) == 'n') then
        if (quoted_number(fields(i)%s)) return
        call bf_input_number(fields(i)%s, x, ok)
        if (.not. ok) return
      end if
    end do
    ok = .true.
  end function fields_fit

  logical function quoted_number(text)
    character(*), intent(in) :: text
    quoted_number = index(text, '"') > 0
  end function quoted_number

  real(8) function rt_field_num(i) result(x)
    integer, intent(in) :: i
    logical :: ok
    call bf_input_number(fields(i)%s, x, ok)
    if (.not. ok) x = 0
  end function rt_field_num

  function rt_field_str(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    s = fields(i)%s
  end function rt_field_str

  ! --- the control stack
  subroutine push(kind, a, b)
    integer, intent(in) :: kind, a, b
    integer, allocatable :: grown(:)
    if (stack_top == size(stack_kind)) then
      allocate(grown(2 * size(stack_kind)))
      grown(1:stack_top) = stack_kind(1:stack_top)
      call move_alloc(grown, stack_kind)
      allocate(grown(2 * size(stack_a)))
      grown(1:stack_top) = stack_a(1:stack_top)
      call move_alloc(grown, stack_a)
      allocate(grown(2 * size(stack_b)))
      grown(1:stack_top) = stack_b(1:stack_top)
      call move_alloc(grown, stack_b)
    end if
    stack_top = stack_top + 1
    stack_kind(stack_top) = kind
    stack_a(stack_top) = a
    stack_b(stack_top) = b
  end subroutine push

  subroutine rt_gosub(return_point)
    integer, intent(in) :: return_point
    call push(1, return_point, 0)
  end subroutine rt_gosub

  ! Pops the innermost GOSUB with the loops opened since; gives its return point.
  integer function rt_return(line) result(return_point)
    integer, intent(in) :: line
    do while (stack_top > 0)
      if (stack_kind(stack_top) == 1) exit
      stack_top = stack_top - 1
    end do
    if (stack_top == 0) call rt_error('RETURN without GOSUB', line)
    return_point = stack_a(stack_top)
    stack_top = stack_top - 1
  end function rt_return

  subroutine rt_return_to(line)
    integer, intent(in) :: line
    integer :: dropped
    dropped = rt_return(line)
  end subroutine rt_return_to

  integer function rt_on(selector, line)
    integer, intent(in) :: selector, line
    if (selector < 0 .or. selector > 255) call rt_error('Illegal function call', line)
    rt_on = selector
  end function rt_on

  logical function past_end(value, limit, step)
    real(8), intent(in) :: value, limit, step
    if (step >= 0) then
      past_end = value > limit
    else
      past_end = value < limit
    end if
  end function past_end

  ! FOR: keeps the bounds; opens the loop unless its start is already past its end. A loop of
  ! the same variable still open (left without its NEXT) is closed first, with those inside it.
  logical function rt_for(id, variable, value, limit, step) result(entered)
    integer, intent(in) :: id, variable
    real(8), intent(in) :: value, limit, step
    integer :: at
    for_limit(id) = limit
    for_step_value(id) = step
    entered = .not. past_end(value, limit, step)
    if (.not. entered) return
    do at = stack_top, 1, -1
      if (stack_kind(at) == 1) exit
      if (stack_b(at) == variable) then
        stack_top = at - 1
        exit
      end if
    end do
    call push(2, id, variable)
  end function rt_for

  ! NEXT: the loop it closes (of its variable, or the innermost for 0); inner loops left
  ! open are closed.
  integer function rt_next(variable, line) result(id)
    integer, intent(in) :: variable, line
    integer :: at
    do at = stack_top, 1, -1
      if (stack_kind(at) == 1) exit
      if (variable == 0 .or. stack_b(at) == variable) then
        stack_top = at
        id = stack_a(at)
        return
      end if
    end do
    call rt_error('NEXT without FOR', line)
    id = 0
  end function rt_next

  real(8) function rt_for_step(id)
    integer, intent(in) :: id
    rt_for_step = for_step_value(id)
  end function rt_for_step

  ! After the step: whether the loop runs again; when not, it is closed.
  logical function rt_for_again(id, value) result(again)
    integer, intent(in) :: id
    real(8), intent(in) :: value
    again = .not. past_end(value, for_limit(id), for_step_value(id))
    if (.not. again) stack_top = stack_top - 1
  end function rt_for_again

  ! --- DATA and READ
  subroutine rt_data(item, line)
    character(*), intent(in) :: item
    integer, intent(in) :: line
    type(rt_string_t), allocatable :: grown(:)
    integer, allocatable :: grown_lines(:)
    if (data_count == size(data_items)) then
      allocate(grown(2 * data_count), grown_lines(2 * data_count))
      grown(1:data_count) = data_items(1:data_count)
      grown_lines(1:data_count) = data_lines(1:data_count)
      call move_alloc(grown, data_items)
      call move_alloc(grown_lines, data_lines)
    end if
    data_count = data_count + 1
    data_items(data_count)%s = item
    data_lines(data_count) = line
  end subroutine rt_data

  subroutine rt_restore(line)
    integer, intent(in) :: line
    data_next = 1
    do while (data_next <= data_count)
      if (data_lines(data_next) >= line) exit
      data_next = data_next + 1
    end do
  end subroutine rt_restore

  real(8) function rt_read_num(line) result(x)
    integer, intent(in) :: line
    logical :: ok
    if (data_next > data_count) call rt_error('Out of DATA', line)
    call bf_input_number(data_items(data_next)%s, x, ok)
    if (.not. ok) call rt_error('Syntax error', data_lines(data_next))
    data_next = data_next + 1
  end function rt_read_num

  function rt_read_str(line) result(s)
    integer, intent(in) :: line
    character(:), allocatable :: s
    if (data_next > data_count) call rt_error('Out of DATA', line)
    s = data_items(data_next)%s
    data_next = data_next + 1
  end function rt_read_str

  ! --- numbers
  integer function ix_int(i, upper, line) result(r)
    integer, intent(in) :: i, upper, line
    if (i < option_base .or. i > upper) call rt_error('Subscript out of range', line)
    r = i
  end function ix_int

  integer function ix_sng(x, upper, line) result(r)
    real(4), intent(in) :: x
    integer, intent(in) :: upper, line
    r = ix_int(cint_dbl(real(x, 8)), upper, line)
  end function ix_sng

  integer function ix_dbl(x, upper, line) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: upper, line
    r = ix_int(cint_dbl(x), upper, line)
  end function ix_dbl

  integer function cint_int(i) result(r)
    integer, intent(in) :: i
    r = i
  end function cint_int

  integer function cint_sng(x) result(r)
    real(4), intent(in) :: x
    r = cint_dbl(real(x, 8))
  end function cint_sng

  integer function cint_dbl(x) result(r)
    real(8), intent(in) :: x
    if (x >= 32767.5d0 .or. x < -32768.5d0) call rt_error('Overflow', 0)
    r = bf_cint(x)
  end function cint_dbl

  integer function int_int(i) result(r)
    integer, intent(in) :: i
    r = i
  end function int_int

  real(4) function int_sng(x) result(r)
    real(4), intent(in) :: x
    if (abs(x) >= 8388608.0) then
      r = x
    else
      r = real(floor(real(x, 8)), 4)
    end if
  end function int_sng

  real(8) function int_dbl(x) result(r)
    real(8), intent(in) :: x
    if (abs(x) >= 4503599627370496.0d0) then
      r = x
    else
      r = real(floor(x, 8), 8)
    end if
  end function int_dbl

  integer function fix_int(i) result(r)
    integer, intent(in) :: i
    r = i
  end function fix_int

  real(4) function fix_sng(x) result(r)
    real(4), intent(in) :: x
    r = aint(x)
  end function fix_sng

  real(8) function fix_dbl(x) result(r)
    real(8), intent(in) :: x
    r = aint(x)
  end function fix_dbl

  integer function sgn_int(i) result(r)
    integer, intent(in) :: i
    r = merge(1, merge(-1, 0, i < 0), i > 0)
  end function sgn_int

  integer function sgn_sng(x) result(r)
    real(4), intent(in) :: x
    r = merge(1, merge(-1, 0, x < 0), x > 0)
  end function sgn_sng

  integer function sgn_dbl(x) result(r)
    real(8), intent(in) :: x
    r = merge(1, merge(-1, 0, x < 0), x > 0)
  end function sgn_dbl

  ! Division by zero is said on the screen; the program goes on with the largest value.
  subroutine division_by_zero()
    call warning_line('Division by zero')
  end subroutine division_by_zero

  real(4) function div_sng(a, b) result(r)
    real(4), intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = sign(largest_single, a)
    else
      r = a / b
    end if
  end function div_sng

  real(8) function div_dbl(a, b) result(r)
    real(8), intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = sign(largest_double, a)
    else
      r = a / b
    end if
  end function div_dbl

  integer function rt_idiv(a, b) result(r)
    integer, intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = merge(-32768, 32767, a < 0)
    else
      r = a / b
    end if
  end function rt_idiv

  integer function rt_mod(a, b) result(r)
    integer, intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = merge(-32768, 32767, a < 0)
    else
      r = mod(a, b)
    end if
  end function rt_mod

  real(4) function pow_sng_int(x, n) result(r)
    real(4), intent(in) :: x
    integer, intent(in) :: n
    if (x == 0 .and. n < 0) then
      call division_by_zero()
      r = largest_single
    else
      r = x ** n
    end if
  end function pow_sng_int

  real(4) function pow_sng(x, y) result(r)
    real(4), intent(in) :: x, y
    if (y == aint(y) .and. abs(y) < 32768) then
      r = pow_sng_int(x, int(y))
    else if (x < 0) then
      call rt_error('Illegal function call', 0)
    else if (x == 0 .and. y < 0) then
      call division_by_zero()
      r = largest_single
    else
      r = x ** y
    end if
  end function pow_sng

  real(8) function pow_dbl_int(x, n) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: n
    if (x == 0 .and. n < 0) then
      call division_by_zero()
      r = largest_double
    else
      r = x ** n
    end if
  end function pow_dbl_int

  real(8) function pow_dbl(x, y) result(r)
    real(8), intent(in) :: x, y
    if (y == aint(y) .and. abs(y) < 32768) then
      r = pow_dbl_int(x, int(y))
    else if (x < 0) then
      call rt_error('Illegal function call', 0)
    else if (x == 0 .and. y < 0) then
      call division_by_zero()
      r = largest_double
    else
      r = x ** y
    end if
  end function pow_dbl

  real(4) function rt_sqr(x)
    real(4), intent(in) :: x
    if (x < 0) call rt_error('Illegal function call', 0)
    rt_sqr = sqrt(x)
  end function rt_sqr

  real(4) function rt_log(x)
    real(4), intent(in) :: x
    if (x <= 0) call rt_error('Illegal function call', 0)
    rt_log = log(x)
  end function rt_log

  ! --- strings
  ! Compares by character codes; a text that is the start of the other is the smaller.
  integer function rt_scmp(a, b) result(r)
    character(*), intent(in) :: a, b
    integer :: i, ca, cb
    do i = 1, min(len(a), len(b))
      ca = ichar(a(i:i))
      cb = ichar(b(i:i))
      if (ca /= cb) then
        r = merge(-1, 1, ca < cb)
        return
      end if
    end do
    r = merge(-1, merge(1, 0, len(a) > len(b)), len(a) < len(b))
  end function rt_scmp

  integer function rt_asc(s)
    character(*), intent(in) :: s
    if (len(s) == 0) call rt_error('Illegal function call', 0)
    rt_asc = modulo(ichar(s(1:1)), 256)
  end function rt_asc

  function rt_chr(code) result(s)
    integer, intent(in) :: code
    character(:), allocatable :: s
    if (code < 0 .or. code > 255) call rt_error('Illegal function call', 0)
    s = char(code)
  end function rt_chr

  function str_int(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    s = bf_str_int(i)
  end function str_int

  function str_sng(x) result(s)
    real(4), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_sng(x)
  end function str_sng

  function str_dbl(x) result(s)
    real(8), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_dbl(x)
  end function str_dbl

  real(4) function rt_val(s)
    character(*), intent(in) :: s
    rt_val = real(bf_val(s), 4)
  end function rt_val

  function rt_left(s, n) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: n
    character(:), allocatable :: r
    if (n < 0) call rt_error('Illegal function call', 0)
    r = s(1:min(n, len(s)))
  end function rt_left

  function rt_right(s, n) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: n
    character(:), allocatable :: r
    if (n < 0) call rt_error('Illegal function call', 0)
    r = s(len(s) - min(n, len(s)) + 1:)
  end function rt_right

  function rt_mid(s, start, n) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: start
    integer, intent(in), optional :: n
    character(:), allocatable :: r
    integer :: last
    if (start < 1) call rt_error('Illegal function call', 0)
    last = len(s)
    if (present(n)) then
      if (n < 0) call rt_error('Illegal function call', 0)
      last = min(len(s), start + n - 1)
    end if
    if (start > len(s)) then
      r = ''
    else
      r = s(start:last)
    end if
  end function rt_mid

  integer function rt_instr(s, pattern, start) result(r)
    character(*), intent(in) :: s, pattern
    integer, intent(in) :: start
    if (start < 1) call rt_error('Illegal function call', 0)
    r = 0
    if (start > len(s)) return
    if (len(pattern) == 0) then
      r = start
      return
    end if
    r = index(s(start:), pattern)
    if (r > 0) r = r + start - 1
  end function rt_instr

  function rt_space(n) result(s)
    integer, intent(in) :: n
    character(:), allocatable :: s
    if (n < 0 .or. n > 255) call rt_error('Illegal function call', 0)
    s = repeat(' ', n)
  end function rt_space

  function string_code(n, code) result(s)
    integer, intent(in) :: n, code
    character(:), allocatable :: s
    if (n < 0 .or. n > 255 .or. code < 0 .or. code > 255) call rt_error('Illegal function call', 0)
    s = repeat(char(code), n)
  end function string_code

  function string_text(n, text) result(s)
    integer, intent(in) :: n
    character(*), intent(in) :: text
    character(:), allocatable :: s
    if (len(text) == 0) call rt_error('Illegal function call', 0)
    s = string_code(n, modulo(ichar(text(1:1)), 256))
  end function string_text

  ! MID$(target, start, n) = value: replaces characters in place; the length stays.
  subroutine rt_mid_set(target, start, n, value)
    character(:), allocatable, intent(inout) :: target
    integer, intent(in) :: start, n
    character(*), intent(in) :: value
    integer :: count
    if (start < 1 .or. start > len(target)) call rt_error('Illegal function call', 0)
    count = len(value)
    if (n >= 0) count = min(count, n)
    count = min(count, len(target) - start + 1)
    if (count > 0) target(start:start + count - 1) = value(1:count)
  end subroutine rt_mid_set

  subroutine swap_int(a, b)
    integer, intent(inout) :: a, b
    integer :: t
    t = a
    a = b
    b = t
  end subroutine swap_int

  subroutine swap_sng(a, b)
    real(4), intent(inout) :: a, b
    real(4) :: t
    t = a
    a = b
    b = t
  end subroutine swap_sng

  subroutine swap_dbl(a, b)
    real(8), intent(inout) :: a, b
    real(8) :: t
    t = a
    a = b
    b = t
  end subroutine swap_dbl

  subroutine swap_str(a, b)
    character(:), allocatable, intent(inout) :: a, b
    character(:), allocatable :: t
    t = a
    a = b
    b = t
  end subroutine swap_str

  ! --- clock and keyboard
  real(4) function rt_timer()
    integer :: values(8)
    call date_and_time(values=values)
    rt_timer = real(values(5) * 3600 + values(6) * 60 + values(7), 4) + real(values(8), 4) / 1000
  end function rt_timer

  function rt_time() result(s)
    character(:), allocatable :: s
    character(len=10) :: clock
    call date_and_time(time=clock)
    s = clock(1:2) // ':' // clock(3:4) // ':' // clock(5:6)
  end function rt_time

  function rt_date() result(s)
    character(:), allocatable :: s
    character(len=8) :: day
    call date_and_time(date=day)
    s = day(5:6) // '-' // day(7:8) // '-' // day(1:4)
  end function rt_date

  ! No key is ever waiting: the program reads its input by lines.
  function rt_inkey() result(s)
    character(:), allocatable :: s
    s = ''
  end function rt_inkey

end module basic_runtime

program TRANSBAS_TEST_Q3BA4V
  use basic_runtime
  implicit none
  integer :: rt_k = 0

  call rt_start(0, 0)
  call rt_end()
end program TRANSBAS_TEST_Q3BA4V
